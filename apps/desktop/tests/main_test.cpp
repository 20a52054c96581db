#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "liveui/embedded.hpp"
#include "main/plain_assets.hpp"
#include "main/startup.hpp"

namespace {

std::string body(qb::AssetResponse& r) {
  std::string out;
  if (!r.body) return out;
  char buf[7];  // small on purpose: bodies come in several reads
  for (;;) {
    auto n = r.body->read(buf, sizeof buf);
    if (!n || *n == 0) break;
    out.append(buf, *n);
  }
  return out;
}

TEST(VersionArgument, ExactlyOneVersionArgument) {
  const char* a[] = {"quillbank", "--version"};
  const char* b[] = {"quillbank", "--version", "x"};
  const char* c[] = {"quillbank", "-v"};
  const char* d[] = {"quillbank"};
  EXPECT_TRUE(qb::isVersionRequest(2, a));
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
  settings.onClick();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(app.items.back().role, qb::MenuRole::Quit);
  std::vector<qb::MenuRole> rest;
  for (std::size_t i = 1; i < menu.items.size(); ++i) rest.push_back(menu.items[i].role);
  EXPECT_EQ(rest, (std::vector<qb::MenuRole>{qb::MenuRole::FileMenu, qb::MenuRole::EditMenu, qb::MenuRole::ViewMenu,
                                             qb::MenuRole::WindowMenu, qb::MenuRole::HelpMenu}));
}

TEST(PlainAssets, ServesTreeWithPageRoutes) {
  qb::EmbeddedTree tree;
  tree.add("index.html", "<html>app</html>");
  tree.add("assets/app.js", "console.log(1)");
  auto handler = qb::newPlainAssetHandler(tree);
  struct Case {
    const char* method;
    const char* path;
    int status;
    const char* type;
    const char* body;
  } cases[] = {
      {"GET", "/", 200, "text/html; charset=utf-8", "<html>app</html>"},
      {"GET", "/projects/12/board", 200, "text/html; charset=utf-8", "<html>app</html>"},
      {"GET", "/assets/app.js", 200, "text/javascript; charset=utf-8", "console.log(1)"},
      {"GET", "/x/../assets//app%2Ejs", 200, "text/javascript; charset=utf-8", "console.log(1)"},
      {"GET", "/../../../index.html/../assets/app.js", 200, "text/javascript; charset=utf-8", "console.log(1)"},
      {"GET", "/../../etc/passwd.txt", 404, "text/plain; charset=utf-8", "404 page not found"},
      {"GET", "/assets/missing.js", 404, "text/plain; charset=utf-8", "404 page not found"},
      {"GET", "/assets/missing.", 404, "text/plain; charset=utf-8", "404 page not found"},
      {"HEAD", "/assets/app.js", 200, "text/javascript; charset=utf-8", ""},
      {"POST", "/", 405, "text/plain; charset=utf-8", "method not allowed"},
  };
  for (const auto& c : cases) {
    auto r = handler->serve({c.method, c.path, "", {}});
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(qb::headerValue(r.headers, "Content-Type"), c.type) << c.path;
    EXPECT_EQ(body(r), c.body) << c.path;
  }
  auto head = handler->serve({"HEAD", "/assets/app.js", "", {}});
  EXPECT_EQ(qb::headerValue(head.headers, "Content-Length"), "14");
}

}  // namespace
