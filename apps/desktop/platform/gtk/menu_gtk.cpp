/*
 * Turns a menu description into the GMenu model and named actions behind a GTK application's menu
 * bar. build() discards the previous actions, then walks the items, with fill(), appendRole() and
 * standardMenu() handling nested entries and predefined roles. Each clickable entry goes through
 * addAction(), which registers an application action and returns the name the menu item refers to.
 * The callbacks live in slots_ while the actions hold bare pointers to them, so actions and slots
 * have to go together.
 */
#include "platform/gtk/menu_gtk.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace qb::gtk {

namespace {

// Maps a key to the name GTK's accelerator parser expects, ignoring case; an empty result means
// the key is unknown.
std::string keyName(const std::string& key) {
  static const std::pair<const char*, const char*> named[] = {
      {"plus", "plus"},      {"minus", "minus"},         {"space", "space"},   {"tab", "Tab"},
      {"enter", "Return"},   {"return", "Return"},       {"escape", "Escape"}, {"esc", "Escape"},
      {"delete", "Delete"},  {"backspace", "BackSpace"}, {"up", "Up"},         {"down", "Down"},
      {"left", "Left"},      {"right", "Right"},         {"home", "Home"},     {"end", "End"},
      {"pageup", "Page_Up"}, {"pagedown", "Page_Down"},
  };
  std::string lower;
  for (char c : key) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [n, gtk] : named) {
    if (lower == n) return gtk;
  }
  // Function keys: "f11" becomes "F11", while a plain "f" is too short and is handled as a
  // character below.
  if (lower.size() >= 2 && lower[0] == 'f' && std::isdigit(static_cast<unsigned char>(lower[1]))) {
    return "F" + lower.substr(1);
  }
  // Single-byte keys only: "R" gives "r" and "-" gives "minus". A multi-byte UTF-8 character falls
  // through to the empty result.
  if (key.size() == 1) {
    guint keyval = gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(key[0]))));
    if (const char* name = gdk_keyval_name(keyval)) return name;
  }
  return {};
}

}  // namespace

// Translates "CmdOrCtrl+Shift+R" into "<Primary><Shift>r". An unknown modifier or key rejects the
// whole string instead of producing a different shortcut.
std::string gtkAccelerator(const std::string& accelerator) {
  if (accelerator.empty()) return {};
  std::vector<std::string> parts;
  std::string rest = accelerator;
  // The key itself may be "+": take it from the end first.
  std::string key;
  // "Ctrl++" ends in two pluses: the last is the key, the one before it the separator, so cutting
  // two characters leaves "Ctrl". A lone "+" leaves no modifiers.
  if (rest.size() >= 1 && rest.back() == '+' && (rest.size() == 1 || rest[rest.size() - 2] == '+')) {
    key = "+";
    rest.resize(rest.size() >= 2 ? rest.size() - 2 : 0);
  } else {
    auto at = rest.rfind('+');
    key = at == std::string::npos ? rest : rest.substr(at + 1);
    rest = at == std::string::npos ? "" : rest.substr(0, at);
  }
  std::string out;
  std::stringstream ss(rest);
  std::string mod;
  while (std::getline(ss, mod, '+')) {
    std::string m;
    for (char c : mod) m += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (m == "cmdorctrl" || m == "commandorcontrol" || m == "ctrl" || m == "control" || m == "cmd")
      out += "<Primary>";
    else if (m == "shift")
      out += "<Shift>";
    else if (m == "alt" || m == "option")
      out += "<Alt>";
    else if (m == "super")
      out += "<Super>";
    else
      return {};
  }
  auto name = key == "+" ? std::string("plus") : keyName(key);
  if (name.empty()) return {};
  return out + name;
}

// The empty bar is installed once and build() refills the same model. The application must still
// exist when the builder is destroyed, because clear() uses it.
MenuBuilder::MenuBuilder(GtkApplication* app) : app_(app), bar_(GRef<GMenu>::adopt(g_menu_new())) {
  gtk_application_set_menubar(app_, G_MENU_MODEL(bar_.get()));
}

MenuBuilder::~MenuBuilder() { clear(); }

// Actions leave the application before their slots are freed, since the activate handlers point
// into those slots. Accelerators are kept by action name, not by the action, so they need clearing
// separately.
void MenuBuilder::clear() {
  for (const auto& slot : slots_) {
    g_action_map_remove_action(G_ACTION_MAP(app_), slot->name.c_str());
    std::string detailed = "app." + slot->name;
    const char* none[] = {nullptr};
    gtk_application_set_accels_for_action(app_, detailed.c_str(), none);
  }
  slots_.clear();
}

// Each run of other characters becomes one dash, with none at either end: "Paste as Plain Text"
// gives "paste-as-plain-text". A label without letters or digits gives "item", so the name is
// never empty.
std::string actionName(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "item" : out;
}

std::string MenuBuilder::addAction(const std::string& label, std::function<void()> fn, const std::string& accelerator) {
  auto slot = std::make_unique<Slot>();
  // Named after the label ("app.settings"), so the actions the app exports on the bus are readable.
  std::string base = actionName(label), name = base;
  // Names must be unique, as adding an action under an existing name replaces the old one. A
  // second "Reload" becomes "reload-2", a third "reload-3".
  for (int n = 2; std::any_of(slots_.begin(), slots_.end(), [&](const auto& s) { return s->name == name; }); ++n) {
    name = base + "-" + std::to_string(n);
  }
  slot->name = name;
  slot->fn = std::move(fn);
  auto action = GRef<GSimpleAction>::adopt(g_simple_action_new(slot->name.c_str(), nullptr));
  // The handler gets the Slot's heap address, which stays valid when slots_ grows and moves its
  // pointers.
  g_signal_connect(action.get(), "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer p) {
                     auto* s = static_cast<Slot*>(p);
                     if (s->fn) s->fn();
                   }),
                   slot.get());
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action.get()));
  std::string detailed = "app." + slot->name;
  // Without a usable accelerator the item is still added, just with no shortcut.
  if (auto accel = gtkAccelerator(accelerator); !accel.empty()) {
    const char* accels[] = {accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(app_, detailed.c_str(), accels);
  }
  slots_.push_back(std::move(slot));
  return detailed;
}

void MenuBuilder::build(const Menu& menu, const MenuRoles& roles) {
  clear();
  // Set before any item is added, because the role menus take their callbacks and the application
  // name from here.
  roles_ = roles;
  // Emptied in place, since the application holds this very model.
  g_menu_remove_all(bar_.get());
  GRef<GMenu>& bar = bar_;
  for (const auto& item : menu.items) {
    if (item.kind == MenuItem::Kind::Submenu) {
      auto sub = GRef<GMenu>::adopt(g_menu_new());
      fill(sub.get(), item.items);
      g_menu_append_submenu(bar.get(), item.label.c_str(), G_MENU_MODEL(sub.get()));
    } else if (item.kind == MenuItem::Kind::Role) {
      // Roles without a standard menu, such as Quit, give an empty handle and are skipped at the
      // top level.
      if (auto sub = standardMenu(item.role)) {
        static const std::pair<MenuRole, const char*> titles[] = {
            {MenuRole::FileMenu, "_File"},     {MenuRole::EditMenu, "_Edit"}, {MenuRole::ViewMenu, "_View"},
            {MenuRole::WindowMenu, "_Window"}, {MenuRole::HelpMenu, "_Help"},
        };
        for (const auto& [r, title] : titles) {
          if (r == item.role) g_menu_append_submenu(bar.get(), title, G_MENU_MODEL(sub.get()));
        }
      }
    } else if (item.kind == MenuItem::Kind::Action) {
      g_menu_append(bar.get(), item.label.c_str(), addAction(item.label, item.onClick, item.accelerator).c_str());
    }
  }
}

// Appends the items to menu, grouped into sections, and recurses for submenus. Two separators in a
// row create an empty section that is dropped, so action, separator, separator, action gives two
// sections.
void MenuBuilder::fill(GMenu* menu, const std::vector<MenuItem>& items) {
  // Separators end a section; empty sections (roles this platform lacks) leave no trace.
  GRef<GMenu> section;
  auto flush = [&] {
    if (section && g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section.get()));
    }
    // Dropping the handle makes the next item start a new section instead of extending the one
    // already appended.
    section.reset();
  };
  for (const auto& item : items) {
    if (!section) section = GRef<GMenu>::adopt(g_menu_new());
    switch (item.kind) {
      case MenuItem::Kind::Separator: flush(); break;
      case MenuItem::Kind::Action:
        g_menu_append(section.get(), item.label.c_str(), addAction(item.label, item.onClick, item.accelerator).c_str());
        break;
      case MenuItem::Kind::Submenu: {
        auto sub = GRef<GMenu>::adopt(g_menu_new());
        fill(sub.get(), item.items);
        g_menu_append_submenu(section.get(), item.label.c_str(), G_MENU_MODEL(sub.get()));
        break;
      }
      case MenuItem::Kind::Role: appendRole(section.get(), item.role); break;
    }
  }
  // The last section has no separator after it, so it is added here.
  flush();
}

// Adds a single role inside a menu; roles that stand for a whole menu go to standardMenu().
void MenuBuilder::appendRole(GMenu* section, MenuRole role) {
  auto add = [&](const std::string& label, std::function<void()> fn, const std::string& accel = {}) {
    g_menu_append(section, label.c_str(), addAction(label, std::move(fn), accel).c_str());
  };
  switch (role) {
    case MenuRole::About: add("About " + roles_.appName, roles_.about); break;
    case MenuRole::Hide: add("Hide " + roles_.appName, roles_.hide); break;
    case MenuRole::ShowAll: add("Show All", roles_.showAll); break;
    case MenuRole::Quit: add("Quit " + roles_.appName, roles_.quit, "CmdOrCtrl+Q"); break;
    // Linux has no Services menu and no way to hide other programs' windows.
    case MenuRole::Services:
    case MenuRole::HideOthers: break;
    default:
      if (auto sub = standardMenu(role)) g_menu_append_submenu(section, nullptr, G_MENU_MODEL(sub.get()));
  }
}

// Builds the predefined menu for a role, registering its actions along the way; other roles return
// an empty handle before any action is added.
GRef<GMenu> MenuBuilder::standardMenu(MenuRole role) {
  auto menu = GRef<GMenu>::adopt(g_menu_new());
  auto section = [&](std::initializer_list<std::tuple<const char*, std::function<void()>, const char*>> items) {
    auto s = GRef<GMenu>::adopt(g_menu_new());
    for (const auto& [label, fn, accel] : items) g_menu_append(s.get(), label, addAction(label, fn, accel).c_str());
    g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(s.get()));
  };
  // These wrappers look up roles_ on each click and do nothing if the callback is unset. Keeping
  // the bare command pointer works because WebKit's command names are string literals.
  auto edit = [this](const char* command) {
    return [this, command] {
      if (roles_.edit) roles_.edit(command);
    };
  };
  auto view = [this](ViewCommand c) {
    return [this, c] {
      if (roles_.view) roles_.view(c);
    };
  };
  switch (role) {
    case MenuRole::FileMenu: section({{"Close Window", roles_.closeWindow, "CmdOrCtrl+W"}}); break;
    case MenuRole::EditMenu:
      // No accelerators here: the webview handles Ctrl+Z/C/V/X/A itself, and application accelerators
      // would take those keys away from text fields.
      section({{"Undo", edit(WEBKIT_EDITING_COMMAND_UNDO), ""}, {"Redo", edit(WEBKIT_EDITING_COMMAND_REDO), ""}});
      section({{"Cut", edit(WEBKIT_EDITING_COMMAND_CUT), ""},
               {"Copy", edit(WEBKIT_EDITING_COMMAND_COPY), ""},
               {"Paste", edit(WEBKIT_EDITING_COMMAND_PASTE), ""},
               {"Paste as Plain Text", edit(WEBKIT_EDITING_COMMAND_PASTE_AS_PLAIN_TEXT), ""}});
      section({{"Select All", edit(WEBKIT_EDITING_COMMAND_SELECT_ALL), ""}});
      break;
    case MenuRole::ViewMenu:
      section({{"Reload", view(ViewCommand::Reload), "CmdOrCtrl+R"},
               {"Force Reload", view(ViewCommand::ForceReload), "CmdOrCtrl+Shift+R"}});
      section({{"Actual Size", view(ViewCommand::ActualSize), "CmdOrCtrl+0"},
               {"Zoom In", view(ViewCommand::ZoomIn), "CmdOrCtrl+Plus"},
               {"Zoom Out", view(ViewCommand::ZoomOut), "CmdOrCtrl+-"}});
      section({{"Toggle Full Screen", view(ViewCommand::FullScreen), "F11"}});
      break;
    case MenuRole::WindowMenu:
      section({{"Minimise", view(ViewCommand::Minimise), "CmdOrCtrl+M"}, {"Zoom", view(ViewCommand::Zoom), ""}});
      section({{"Bring All to Front", roles_.showAll, ""}});
      break;
    // The temporary label lives until section() returns, by which time GMenu and addAction() have
    // copied it.
    case MenuRole::HelpMenu: section({{("About " + roles_.appName).c_str(), roles_.about, ""}}); break;
    default: return {};
  }
  return menu;
}

}  // namespace qb::gtk
