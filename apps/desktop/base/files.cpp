/*
 * Wraps POSIX file calls so that failures come back as values naming the step and the path.
 * writeFileAtomic ties the parts together: randomHex names the temporary file, writeAll fills it,
 * and fsyncDir makes the rename last. removeAtomicWriteLeftovers matches the names built there, so
 * the two must change together. A mutex-guarded hook lets tests fail a named step.
 */
#include "base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace qb {
namespace {

std::mutex faultMu;
std::function<bool(std::string_view)> faultHook;

// The hook runs while faultMu is held, so it must not call setWriteFaultForTesting. With no hook
// set the answer is false.
bool faulted(std::string_view step) {
  std::lock_guard lock(faultMu);
  return faultHook && faultHook(step);
}

}  // namespace

std::string errnoText() { return std::strerror(errno); }

Error errnoError(std::string_view what, int err) {
  // strerrorname_np gives null for a number it does not know; the code is then that number in
  // decimal.
  const char* name = strerrorname_np(err);
  return Error{std::string(what) + ": " + std::strerror(err), name ? name : std::to_string(err)};
}

Error errnoError(std::string_view what) { return errnoError(what, errno); }

Status writeAll(int fd, std::string_view data, const std::filesystem::path& path) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failErrno("write " + path.string());
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Makes parents first. The recursion stops at a folder that exists, at an empty path (the parent
// of a relative "a") or at the root, whose parent is itself.
Status makeDirs(const std::filesystem::path& dir, unsigned mode) {
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return {};
  auto parent = dir.parent_path();
  if (parent != dir) QB_TRY(makeDirs(parent, mode));
  // EEXIST counts as done, since another process may make the folder between the check above and
  // this call.
  if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
    return failErrno("mkdir " + dir.string());
  return {};
}

std::string randomHex() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string s;
  auto v = rng();
  for (int i = 0; i < 12; ++i) s += hex[(v >> (i * 4)) & 0xf];
  return s;
}

void removeAtomicWriteLeftovers(const std::filesystem::path& dir, std::initializer_list<std::string_view> names) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    auto file = it->path().filename().string();
    for (auto name : names) {
      std::string_view rest(file);
      if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with(".tmp-")) continue;
      // 5 is the length of ".tmp-". With the name "current", "current.tmp-0123456789ab" leaves 12
      // hex digits and is removed, while "current.tmp-old" stays.
      rest.remove_prefix(name.size() + 5);
      bool hex = rest.size() == 12 && rest.find_first_not_of("0123456789abcdef") == std::string_view::npos;
      std::error_code fileEc;
      if (hex && it->is_regular_file(fileEc)) std::filesystem::remove(it->path(), fileEc);
    }
  }
}

void setWriteFaultForTesting(std::function<bool(std::string_view step)> fault) {
  std::lock_guard lock(faultMu);
  faultHook = std::move(fault);
}

Status fsyncDir(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failErrno("open " + dir.string());
  int rc = ::fsync(fd);
  // close may overwrite errno, so the value fsync left is kept first.
  int saved = errno;
  ::close(fd);
  if (rc != 0) return fail("fsync " + dir.string() + ": " + std::strerror(saved));
  return {};
}

Status writeFileAtomic(const std::filesystem::path& path, std::string_view data, std::filesystem::perms perms) {
  auto dir = path.parent_path();
  if (dir.empty()) dir = ".";
  auto tmp = dir / (path.filename().string() + ".tmp-" + randomHex());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(perms));
  if (fd < 0) return failErrno("create " + tmp.string());
  // Callers build msg, errno text included, before close and unlink run and can change errno.
  auto abandon = [&](std::string msg) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(std::move(msg));
  };
  // The umask must not widen or narrow what the caller asked for.
  if (::fchmod(fd, static_cast<mode_t>(perms)) != 0) return abandon("chmod " + tmp.string() + ": " + errnoText());
  if (!data.empty() && faulted("write")) return abandon("write " + tmp.string() + ": injected fault");
  if (auto written = writeAll(fd, data, tmp); !written) return abandon(written.error().message);
  // The data must reach the disk before the rename, or a crash could leave the target name on
  // incomplete content.
  if (faulted("fsync") || ::fsync(fd) != 0) return abandon("fsync " + tmp.string() + ": " + errnoText());
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return failErrno("close " + tmp.string());
  }
  if (faulted("rename") || ::rename(tmp.c_str(), path.c_str()) != 0) {
    auto msg = "rename " + tmp.string() + ": " + errnoText();
    ::unlink(tmp.c_str());
    return fail(msg);
  }
  // The target already holds the new data here, so an error from this step does not mean the old
  // file is still in place.
  return fsyncDir(dir);
}

Result<std::string> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return failErrno("open " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return fail("read " + path.string() + ": read error");
  return ss.str();
}

}  // namespace qb
