/*
 * Checks, by plain string comparison, how portable menu shortcuts turn into GTK accelerator
 * strings and how menu labels turn into action names.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/gtk/menu_gtk.hpp"

namespace {

TEST(MenuAccelerators, PortableTextToGtk) {
  // An unknown modifier (Hyper+X) or a missing key (CmdOrCtrl+) gives empty text, not a partial
  // shortcut.
  const std::pair<const char*, const char*> cases[] = {
      {"CmdOrCtrl+,", "<Primary>comma"},
      {"CmdOrCtrl+Q", "<Primary>q"},
      {"CmdOrCtrl+Shift+R", "<Primary><Shift>r"},
      {"CmdOrCtrl+Plus", "<Primary>plus"},
      {"CmdOrCtrl++", "<Primary>plus"},
      {"CmdOrCtrl+-", "<Primary>minus"},
      {"CmdOrCtrl+0", "<Primary>0"},
      {"F11", "F11"},
      {"Alt+Left", "<Alt>Left"},
      {"", ""},
      {"Hyper+X", ""},
      {"CmdOrCtrl+", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(qb::gtk::gtkAccelerator(in), out) << in;
}

TEST(MenuAccelerators, ActionNamesFromLabels) {
  EXPECT_EQ(qb::gtk::actionName("Settings…"), "settings");
  EXPECT_EQ(qb::gtk::actionName("Quit Quillbank"), "quit-quillbank");
  EXPECT_EQ(qb::gtk::actionName("Paste as Plain Text"), "paste-as-plain-text");
  // A label with nothing usable left still needs a name.
  EXPECT_EQ(qb::gtk::actionName("…"), "item");
}

}  // namespace
