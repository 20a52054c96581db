/*
 * Replaces the program's install folder with an unpacked package and starts the new program. The
 * calls go in order: newWorkDir makes a private folder beside the install folder, install checks,
 * unpacks, probes and swaps, and relaunch works only after install has set installed_. The old
 * version ends up inside the work folder, where discard or a later cleanupAfterUpdate removes it.
 * Until the swap, every failure leaves the installed version untouched.
 */
#include "update/installer.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/text.hpp"
#include "liveui/text.hpp"
#include "update/process.hpp"

namespace qb::update {
using liveui::quote;
namespace fs = std::filesystem;
namespace {

constexpr auto kVersionProbeTimeout = std::chrono::seconds(30);
constexpr const char* kWorkInfix = "-update-";

// For a folder "/opt/app" this gives ".app-update-". newWorkDir and cleanupAfterUpdate must build
// the same prefix, or leftovers would not be found.
std::string workPrefix(const InstallLocation& loc) { return "." + loc.folder.filename().string() + kWorkInfix; }

bool isWorkDirName(const std::string& name, const std::string& prefix) {
  // Exactly 12 lowercase hex digits must follow the prefix, as in ".app-update-0123456789ab". The
  // test is strict because cleanupAfterUpdate deletes whatever passes it, with all its contents.
  if (!name.starts_with(prefix) || name.size() != prefix.size() + 12) return false;
  for (char c : name.substr(prefix.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

// The update swaps the whole folder, so a program that sits in a shared folder such as /usr/bin
// must be refused. The marker file tells the two apart.
Status checkMarked(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_regular_file(folder / kInstallMarker, ec))
    return fail("install folder " + quote(folder.string()) + " is not updatable (no " + kInstallMarker + ")");
  return {};
}

bool inside(const fs::path& root, const fs::path& p) {
  // Compares path texts only and touches no files. Normalising first makes "root/a/../../x" show
  // up as "../x", which is outside. root itself counts as inside.
  auto rel = p.lexically_normal().lexically_relative(root.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

// Every member name must stay inside the folder it is unpacked into. The names are read before
// unpacking, so the check does not depend on what a given tar refuses or rewrites by itself.
Status checkMemberNames(const fs::path& package) {
  // Escaped quoting writes a newline within a name as \n, so one output line is one member.
  // --absolute-names keeps leading slashes in the listing, where the check below can see them.
  auto listed =
      runCaptured({"tar", "--list", "--absolute-names", "--gzip", "--quoting-style=escape", "--file", package.string()},
                  std::chrono::minutes(5), 64 * 1024 * 1024);
  if (!listed) return fail("unpack package: " + listed.error().message);
  if (listed->exitStatus != 0)
    return fail("unpack package: tar exited with status " + std::to_string(listed->exitStatus));
  std::size_t start = 0;
  while (start < listed->out.size()) {
    std::size_t end = listed->out.find('\n', start);
    if (end == std::string::npos) end = listed->out.size();
    std::string name = listed->out.substr(start, end - start);
    start = end + 1;
    fs::path p(name);
    // Any ".." part is refused, even in "a/../b", which would stay inside. A name like "a..b" is a
    // single part and passes.
    bool up = false;
    for (const auto& part : p)
      if (part == "..") up = true;
    if (p.is_absolute() || up) return fail("package entry " + quote(name) + " points outside the package");
  }
  return {};
}

// Everything unpacked must be a file, a folder or a link that stays inside the package.
Status checkUnpacked(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::string name = p.lexically_relative(root).string();
    // symlink_status describes the link itself. fs::status would follow it, and the link branch
    // would never be taken.
    auto st = fs::symlink_status(p, ec);
    if (ec) break;
    if (fs::is_symlink(st)) {
      fs::path target = fs::read_symlink(p, ec);
      if (ec) break;
      // A relative target counts from the folder of the link: "bin/tool" pointing to "../lib/tool"
      // stays inside, while "../../tool" does not.
      if (target.is_absolute() || !inside(root, p.parent_path() / target))
        return fail("package entry " + quote(name) + " points outside the package");
    } else if (!fs::is_regular_file(st) && !fs::is_directory(st)) {
      return fail("package entry " + quote(name) + " is not a file or folder");
    }
  }
  // An error while walking ends the loop early, so it has to fail here. Otherwise a half-checked
  // tree would be accepted.
  if (ec) return fail("read unpacked package: " + ec.message());
  return {};
}

std::string trimmed(std::string_view s) { return std::string(trimChars(s, kAsciiSpace)); }

// Puts next where current is and current at aside, in one step where the file system allows it.
Status swapIn(const fs::path& next, const fs::path& current, const fs::path& aside) {
  // The exchange is atomic, so the install path exists at every moment, even across a crash.
  // Afterwards next holds the old version.
  if (::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, current.c_str(), RENAME_EXCHANGE) == 0) {
    // Only a clearer name for the old version; it is kept under either name until cleanup.
    (void)::rename(next.c_str(), aside.c_str());
    return {};
  }
  // These three mean that the kernel or file system cannot exchange. Any other error would be a
  // real failure, so the fallback is not tried.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failErrno("swap in the new version");
  if (::rename(current.c_str(), aside.c_str()) != 0) return failErrno("move the old version aside");
  if (::rename(next.c_str(), current.c_str()) != 0) {
    // The text is taken before the old version is moved back, because that rename can overwrite
    // errno.
    std::string why = errnoText();
    ::rename(aside.c_str(), current.c_str());
    return fail("swap in the new version: " + why);
  }
  return {};
}

}  // namespace

Result<InstallLocation> runningInstallLocation() {
  std::error_code ec;
  // The link follows the program file when its folder is renamed, so after a swap it would name
  // the old version in the work folder. The location must be read before install runs.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("find the running program: " + ec.message());
  return InstallLocation{exe.parent_path(), exe.filename()};
}

std::vector<std::string> runningArguments() {
  auto raw = readWholeFile("/proc/self/cmdline");
  std::vector<std::string> args;
  if (!raw) return args;
  std::size_t start = 0;
  for (std::size_t i = 0; i < raw->size(); ++i) {
    // Each argument ends with a NUL, so empty arguments are kept. An unreadable file gives an
    // empty list, which relaunch handles.
    if ((*raw)[i] == '\0') {
      args.push_back(raw->substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

// Returns only on failure, since a successful execv replaces the process.
Status execProgram(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Buffered stdio output would be lost when the process image is replaced.
  std::fflush(nullptr);
  ::execv(path.c_str(), args.data());
  return failErrno("relaunch " + path);
}

FolderInstaller::FolderInstaller(Options options) : options_(std::move(options)) {
  if (!options_.unpacker) {
    ownRunner_ = std::make_unique<ProcessRunner>();
    // A runner passed in by the caller stays the caller's and must outlive the installer.
    options_.unpacker = ownRunner_.get();
  }
}

Result<fs::path> FolderInstaller::newWorkDir() {
  if (auto marked = checkMarked(options_.location.folder); !marked) return std::unexpected(marked.error());
  fs::path parent = options_.location.folder.parent_path();
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A sibling of the install folder is normally on the same file system, which the renames in
    // swapIn need. mkdir fails on an existing name, so a folder is never shared, and only that
    // case is tried again.
    fs::path dir = parent / (workPrefix(options_.location) + randomHex());
    if (::mkdir(dir.c_str(), 0700) == 0) return dir;
    if (errno != EEXIST) return failErrno("create " + quote(dir.string()));
  }
  return fail("create a work folder in " + quote(parent.string()) + ": names taken");
}

Status FolderInstaller::install(const fs::path& workDir, const fs::path& package, const std::string& filetype,
                                const std::string& version) {
  if (filetype != "tar.gz" && filetype != "tgz") return fail("unsupported package type " + quote(filetype));
  const InstallLocation& loc = options_.location;
  if (auto marked = checkMarked(loc.folder); !marked) return marked;

  if (auto names = checkMemberNames(package); !names) return names;
  fs::path unpacked = workDir / "unpacked";
  // This folder becomes the install folder, so it is opened to other users, unlike the 0700 work
  // folder around it. It must not exist yet, so each attempt needs a fresh work folder.
  if (::mkdir(unpacked.c_str(), 0755) != 0) return failErrno("create " + quote(unpacked.string()));
  auto rc = options_.unpacker->run(
      {"tar", "--extract", "--gzip", "--no-same-owner", "--file", package.string(), "--directory", unpacked.string()});
  if (!rc) return fail("unpack package: " + rc.error().message);
  if (*rc != 0) return fail("unpack package: tar exited with status " + std::to_string(*rc));
  if (auto ok = checkUnpacked(unpacked); !ok) return ok;

  fs::path program = unpacked / loc.executable;
  std::error_code ec;
  if (!inside(unpacked, program) || !fs::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0)
    return fail("package has no program " + quote(loc.executable.string()));
  // Without the marker in the new folder, the next update would be refused by checkMarked.
  if (!fs::is_regular_file(unpacked / kInstallMarker, ec))
    return fail(std::string("package is not an install folder (no ") + kInstallMarker + ")");

  // The feed's version is not covered by the signature: an older signed package must not pass as new.
  auto probe = runCaptured({program.string(), "--version"}, kVersionProbeTimeout);
  if (!probe) return fail("run the new version: " + probe.error().message);
  if (probe->exitStatus != 0)
    return fail("run the new version: --version exited with status " + std::to_string(probe->exitStatus));
  // The program ends its output with a newline, so "1.4.0\n" must be trimmed before the exact
  // comparison.
  std::string got = trimmed(probe->out);
  if (got != version) return fail("package is version " + quote(got) + ", not " + quote(version));

  if (auto swapped = swapIn(unpacked, loc.folder, workDir / "previous"); !swapped) return swapped;
  (void)fsyncDir(loc.folder.parent_path());
  // Set only after the swap, so relaunch cannot restart into a version that was not installed.
  installed_ = true;
  return {};
}

// After a successful install this also deletes the old version. Errors are ignored, and what
// remains is left for cleanupAfterUpdate.
void FolderInstaller::discard(const fs::path& workDir) {
  std::error_code ec;
  fs::remove_all(workDir, ec);
}

Status FolderInstaller::relaunch() {
  if (!installed_) return fail("no update was installed");
  std::vector<std::string> args = options_.arguments();
  // Built from the stored location, which now leads to the new version. The old argv[0] is passed
  // on unchanged and does not decide which file runs.
  std::string program = (options_.location.folder / options_.location.executable).string();
  if (args.empty()) args.push_back(program);
  return options_.exec(program, args);
}

std::vector<fs::path> cleanupAfterUpdate(const InstallLocation& location) {
  std::vector<fs::path> removed;
  std::string prefix = workPrefix(location);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(location.folder.parent_path(), ec)) {
    std::string name = entry.path().filename().string();
    // is_directory follows links, so links are excluded separately. A work folder still in use has
    // a matching name too, so this must not run during an install.
    if (!isWorkDirName(name, prefix) || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    std::error_code rmEc;
    fs::remove_all(entry.path(), rmEc);
    // Only folders that are completely gone are reported.
    if (!rmEc) removed.push_back(entry.path());
  }
  return removed;
}

}  // namespace qb::update
