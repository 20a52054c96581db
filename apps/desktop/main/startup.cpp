/*
 * Holds two start-up decisions that need no window or running application: whether the command
 * line asks for the version, and what the application menu contains. Both functions depend on
 * their arguments alone and keep no state.
 */
#include "main/startup.hpp"

#include <string_view>

namespace qb {

bool isVersionRequest(int argc, const char* const* argv) {
  // The count is tested first, so argv[1] is read only when it exists. "--version" followed by
  // another argument gives argc 3 and is refused.
  return argc == 2 && std::string_view(argv[1]) == "--version";
}

Menu appMenu(const std::string& appName, std::function<void()> openSettings) {
  using M = MenuItem;
  Menu menu;
  // The callback is moved into the "Settings…" item, so openSettings must not be used after this
  // statement.
  menu.items.push_back(M::submenu(appName, {
                                               M::fromRole(MenuRole::About),
                                               M::separator(),
                                               M::action("Settings…", "CmdOrCtrl+,", std::move(openSettings)),
                                               M::separator(),
                                               M::fromRole(MenuRole::Services),
                                               M::separator(),
                                               M::fromRole(MenuRole::Hide),
                                               M::fromRole(MenuRole::HideOthers),
                                               M::fromRole(MenuRole::ShowAll),
                                               M::separator(),
                                               M::fromRole(MenuRole::Quit),
                                           }));
  // The order of this list is the order of the menus after the app's own.
  for (auto role :
       {MenuRole::FileMenu, MenuRole::EditMenu, MenuRole::ViewMenu, MenuRole::WindowMenu, MenuRole::HelpMenu}) {
    menu.items.push_back(M::fromRole(role));
  }
  return menu;
}

}  // namespace qb
