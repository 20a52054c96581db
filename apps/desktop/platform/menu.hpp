#pragma once
// The application menu as plain data; the backend builds the native menu from it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qb {

// Items and menus whose look and behaviour are the platform's. A backend skips roles its platform
// has no equivalent for (the macOS Services submenu on Linux, for instance).
enum class MenuRole {
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  FileMenu,
  EditMenu,
  ViewMenu,
  WindowMenu,
  HelpMenu,
};

struct MenuItem {
  enum class Kind { Action, Separator, Submenu, Role };

  Kind kind = Kind::Action;
  std::string label;
  // "CmdOrCtrl+," style: modifiers CmdOrCtrl, Ctrl, Shift, Alt joined by "+", then one key.
  std::string accelerator;
  std::function<void()> onClick;  // runs on the main thread
  MenuRole role = MenuRole::About;
  std::vector<MenuItem> items;  // a submenu's items

  static MenuItem action(std::string label, std::string accelerator, std::function<void()> onClick) {
    MenuItem m;
    m.kind = Kind::Action;
    m.label = std::move(label);
    m.accelerator = std::move(accelerator);
    m.onClick = std::move(onClick);
    return m;
  }
  static MenuItem separator() {
    MenuItem m;
    m.kind = Kind::Separator;
    return m;
  }
  static MenuItem submenu(std::string label, std::vector<MenuItem> items) {
    MenuItem m;
    m.kind = Kind::Submenu;
    m.label = std::move(label);
    m.items = std::move(items);
    return m;
  }
  static MenuItem fromRole(MenuRole role) {
    MenuItem m;
    m.kind = Kind::Role;
    m.role = role;
    return m;
  }
};

struct Menu {
  std::vector<MenuItem> items;  // the top level, left to right
};

}  // namespace qb
