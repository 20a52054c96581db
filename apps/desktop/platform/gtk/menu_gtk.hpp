#pragma once
// Builds the GTK menu bar and its actions from the portable menu description.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gobject.hpp"
#include "platform/menu.hpp"

namespace qb::gtk {

enum class ViewCommand { Reload, ForceReload, ZoomIn, ZoomOut, ActualSize, FullScreen, Minimise, Zoom };

// What the standard role items do; the application fills these in.
struct MenuRoles {
  std::string appName;
  std::function<void()> about, quit, hide, showAll, closeWindow;
  std::function<void(const char* editingCommand)> edit;
  std::function<void(ViewCommand)> view;
};

// "CmdOrCtrl+," -> "<Primary>comma"; empty when the text names no key.
std::string gtkAccelerator(const std::string& accelerator);
// A menu item's action name: "Settings…" -> "settings", "Quit Quillbank" -> "quit-quillbank".
std::string actionName(const std::string& label);

class MenuBuilder {
 public:
  // Sets the application's menu bar to a model this builder fills; windows follow its changes.
  explicit MenuBuilder(GtkApplication* app);
  ~MenuBuilder();
  MenuBuilder(const MenuBuilder&) = delete;
  MenuBuilder& operator=(const MenuBuilder&) = delete;
  // Replaces the menu bar and the actions of an earlier build.
  void build(const Menu& menu, const MenuRoles& roles);

 private:
  struct Slot {
    std::string name;
    std::function<void()> fn;
  };
  void clear();
  std::string addAction(const std::string& label, std::function<void()> fn, const std::string& accelerator);
  void fill(GMenu* menu, const std::vector<MenuItem>& items);
  void appendRole(GMenu* section, MenuRole role);
  GRef<GMenu> standardMenu(MenuRole role);

  GtkApplication* app_;
  GRef<GMenu> bar_;
  MenuRoles roles_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace qb::gtk
