#pragma once
// Saving bytes from the page through the platform's save dialog, and showing a saved file.
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/desktop.hpp"

namespace qb {

class FileService {
 public:
  FileService(SaveDialog& dialog, FileRevealer& revealer);

  // The path written, or the empty text when the user cancelled the dialog.
  Result<std::string> SaveFile(const std::string& suggestedName, std::string_view data);
  Status RevealInFinder(const std::string& path);

 private:
  SaveDialog& dialog_;
  FileRevealer& revealer_;
};

// The name the dialog starts with: the last element of what the page suggested, folders dropped.
std::string presetFileName(std::string_view suggested);

// Creates or truncates path (new files get 0644 before the umask) and writes data.
Status writeUserFile(const std::string& path, std::string_view data);

// FileService.SaveFile (name, Base64 bytes) / RevealInFinder for the page.
void registerFileService(ServiceRegistry& registry, FileService& files);

}  // namespace qb
