#pragma once
// Shows a file in the file manager: the freedesktop FileManager1 interface selects it in its folder;
// without a file manager on the bus the folder is opened with xdg-open.
#include <gio/gio.h>

#include "platform/desktop.hpp"

namespace qb {

class FileManagerRevealer final : public FileRevealer {
 public:
  // connection: the session bus (nullptr: the default one).
  explicit FileManagerRevealer(CommandRunner& runner, GDBusConnection* connection = nullptr);
  Status reveal(const std::string& path) override;

 private:
  bool showItem(const std::string& uri);
  CommandRunner& runner_;
  GDBusConnection* connection_;
};

}  // namespace qb
