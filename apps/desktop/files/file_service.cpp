#include "files/file_service.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base64.hpp"

namespace qb {

FileService::FileService(SaveDialog& dialog, FileRevealer& revealer) : dialog_(dialog), revealer_(revealer) {}

std::string presetFileName(std::string_view suggested) {
  auto end = suggested.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  suggested = suggested.substr(0, end + 1);
  auto slash = suggested.rfind('/');
  auto name = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

Status writeUserFile(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("open " + path + ": " + std::strerror(errno));
  std::size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      return fail("write " + path + ": " + std::strerror(saved));
    }
    off += static_cast<std::size_t>(n);
  }
  // close reports delayed write errors (full disk on some file systems).
  if (::close(fd) != 0) return fail("write " + path + ": " + std::strerror(errno));
  return {};
}

Result<std::string> FileService::SaveFile(const std::string& suggestedName, std::string_view data) {
  auto chosen = dialog_.chooseSavePath(presetFileName(suggestedName));
  if (!chosen || chosen->empty()) return std::string();  // a failed or cancelled dialog is no error
  if (auto written = writeUserFile(*chosen, data); !written) return std::unexpected(written.error());
  return *chosen;
}

Status FileService::RevealInFinder(const std::string& path) {
  if (path.empty()) return fail("no path");
  return revealer_.reveal(path);
}

void registerFileService(ServiceRegistry& registry, FileService& files) {
  registry.add("FileService", "SaveFile", [&files](const nlohmann::json& args) -> Result<nlohmann::json> {
    auto name = argString(args, 0);
    if (!name) return std::unexpected(name.error());
    auto encoded = argString(args, 1);
    if (!encoded) return std::unexpected(encoded.error());
    auto bytes = base64Decode(*encoded);
    if (!bytes) return std::unexpected(bytes.error());
    auto path = files.SaveFile(*name, *bytes);
    if (!path) return std::unexpected(path.error());
    return nlohmann::json(*path);
  });
  registry.add("FileService", "RevealInFinder", [&files](const nlohmann::json& args) -> Result<nlohmann::json> {
    auto path = argString(args, 0);
    if (!path) return std::unexpected(path.error());
    if (auto shown = files.RevealInFinder(*path); !shown) return std::unexpected(shown.error());
    return nlohmann::json();
  });
}

}  // namespace qb
