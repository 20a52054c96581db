/*
 * Checks two startup helpers without opening a window: one decides from the argument count and
 * list whether the program was asked for its version, the other builds the menu as plain data, so
 * its items can be read and their callbacks called directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/startup.hpp"

namespace {

TEST(VersionArgument, ExactlyOneVersionArgument) {
  const char* a[] = {"quillbank", "--version"};
  const char* b[] = {"quillbank", "--version", "x"};
  const char* c[] = {"quillbank", "-v"};
  const char* d[] = {"quillbank"};
  EXPECT_TRUE(qb::isVersionRequest(2, a));
  // An extra argument makes it an ordinary start, so the count has to be exactly 2.
  EXPECT_FALSE(qb::isVersionRequest(3, b));
  EXPECT_FALSE(qb::isVersionRequest(2, c));
  EXPECT_FALSE(qb::isVersionRequest(1, d));
}

TEST(AppMenu, SettingsItemAndStandardMenus) {
  int opened = 0;
  auto menu = qb::appMenu("Quillbank", [&] { ++opened; });
  ASSERT_EQ(menu.items.size(), 6u);
  const auto& app = menu.items[0];
  EXPECT_EQ(app.kind, qb::MenuItem::Kind::Submenu);
  EXPECT_EQ(app.label, "Quillbank");
  ASSERT_GE(app.items.size(), 3u);
  EXPECT_EQ(app.items[0].role, qb::MenuRole::About);
  const auto& settings = app.items[2];
  EXPECT_EQ(settings.label, "Settings…");
  EXPECT_EQ(settings.accelerator, "CmdOrCtrl+,");
  // Calling the callback by hand stands for a click and shows that the caller's function was
  // stored.
  settings.onClick();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(app.items.back().role, qb::MenuRole::Quit);
  std::vector<qb::MenuRole> rest;
  // Starts at 1 because the application menu is a labelled submenu, while the other five are
  // identified by role.
  for (std::size_t i = 1; i < menu.items.size(); ++i) rest.push_back(menu.items[i].role);
  EXPECT_EQ(rest, (std::vector<qb::MenuRole>{qb::MenuRole::FileMenu, qb::MenuRole::EditMenu, qb::MenuRole::ViewMenu,
                                             qb::MenuRole::WindowMenu, qb::MenuRole::HelpMenu}));
}

}  // namespace
