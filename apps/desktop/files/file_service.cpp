/*
 * Takes bytes from the page, asks the user for a destination and writes them there, or asks the
 * platform to show a path. The suggested name is cut to its last element before the dialog sees
 * it, and the file is opened only once a path has been chosen. Errors travel back as values
 * through the bound methods.
 */
#include "files/file_service.hpp"
#include "bridge/bind.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.hpp"
#include "platform/base64.hpp"

namespace qb {

FileService::FileService(SaveDialog& dialog, FileRevealer& revealer) : dialog_(dialog), revealer_(revealer) {}

std::string presetFileName(std::string_view suggested) {
  // Trailing slashes go first, so "docs/a.txt/" gives "a.txt". Empty text or slashes alone leave
  // no name.
  auto end = suggested.find_last_not_of('/');
  if (end == std::string_view::npos) return {};
  suggested = suggested.substr(0, end + 1);
  auto slash = suggested.rfind('/');
  auto name = slash == std::string_view::npos ? suggested : suggested.substr(slash + 1);
  // These two name folders, so the dialog gets no preset instead.
  if (name == "." || name == "..") return {};
  return std::string(name);
}

Status writeUserFile(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failErrno("open " + path);
  // The descriptor is closed on this path too, and the write error is the one reported.
  if (auto written = writeAll(fd, data, path); !written) {
    ::close(fd);
    return written;
  }
  // close reports delayed write errors (full disk on some file systems).
  if (::close(fd) != 0) return failErrno("write " + path);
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
  // The lambdas hold a reference, so files must outlive the registry's entries.
  bind(registry, "FileService", "SaveFile",
       [&files](const std::string& name, const std::string& encoded) -> Result<std::string> {
         // Decoding comes first, so malformed Base64 never opens the dialog.
         QB_TRY_ASSIGN(auto bytes, base64Decode(encoded));
         return files.SaveFile(name, bytes);
       });
  bind(registry, "FileService", "RevealInFinder",
       [&files](const std::string& path) { return files.RevealInFinder(path); });
}

}  // namespace qb
