#pragma once
// Smaller desktop facilities the core uses through interfaces, so tests can replace them.
#include <functional>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace qb {

// The platform's save dialog. Folder creation allowed, the name preset, nothing else set.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  // The chosen path, or the empty text when the user cancelled.
  virtual Result<std::string> chooseSavePath(const std::string& suggestedName) = 0;
};

struct DesktopNotification {
  std::string id;
  std::string title;
  std::string body;
  std::string link;  // data.link: a route the click navigates to; may be empty
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual Result<bool> checkAuthorization() = 0;
  virtual Result<bool> requestAuthorization() = 0;
  virtual Status send(const DesktopNotification& n) = 0;
  // Called on the main thread with the clicked notification's link (empty when it had none).
  virtual void onClick(std::function<void(const std::string& link)> handler) = 0;
};

// Runs a program with its arguments (no shell) and waits for it; answers its exit status.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual Result<int> run(const std::vector<std::string>& argv) = 0;
};

// Shows a file in the file manager.
class FileRevealer {
 public:
  virtual ~FileRevealer() = default;
  virtual Status reveal(const std::string& path) = 0;
};

// Opens an address in the user's browser.
class ExternalBrowser {
 public:
  virtual ~ExternalBrowser() = default;
  virtual Status open(const std::string& url) = 0;
};

}  // namespace qb
