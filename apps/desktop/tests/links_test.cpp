/*
 * Follows a link from the address the system hands over to the page that shows it. A table fixes
 * which quillbank addresses become routes and which are refused. LinkService then keeps the latest
 * route until the page takes it. The last tests join the parts through setupLinks with fakes for
 * the application, window and notifier: the fakes store the handlers they are given, the tests
 * call those handlers as the system would, and the recorded window calls and events show the
 * outcome.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "links/link_service.hpp"
#include "links/route.hpp"
#include "links/setup.hpp"

namespace {

TEST(RouteFromURL, Table) {
  struct Case {
    std::string url;
    // Without a value the address must be refused as a whole, not repaired into a nearby route.
    std::optional<std::string> route;
  };
  const std::vector<Case> cases = {
      // the exact pages
      {"quillbank://invite?token=abc", "/invite?token=abc"},
      {"quillbank://invite#tok", "/invite#tok"},
      {"quillbank://reset-password?token=t", "/reset-password?token=t"},
      {"quillbank://verify_email?token=t", "/verify_email?token=t"},
      {"quillbank://settings/gitea/callback?code=1&state=2", "/settings/gitea/callback?code=1&state=2"},
      {"quillbank://settings/gitea", std::nullopt},
      {"quillbank://settings/gitea/callback/x", std::nullopt},
      {"quillbank://invitex", std::nullopt},
      // prefixes need a segment after them
      {"quillbank://projects/12/board", "/projects/12/board"},
      {"quillbank://projects/x", "/projects/x"},
      {"quillbank://incidents/4", "/incidents/4"},
      {"quillbank://proposals/9?tab=items", "/proposals/9?tab=items"},
      {"quillbank://projects", std::nullopt},
      {"quillbank://projects/", std::nullopt},
      {"quillbank://projectsx/1", std::nullopt},
      {"quillbank://settings/profile", std::nullopt},
      // scheme in any case, nothing else
      {"QUILLBANK://invite", "/invite"},
      {"QuillBank://projects/1", "/projects/1"},
      {"quillbank:/invite", std::nullopt},
      {"quillbank:invite", std::nullopt},
      {"https://invite", std::nullopt},
      {" quillbank://invite", std::nullopt},
      {"quillbank://", std::nullopt},
      {"quillbank:/", std::nullopt},
      {"", std::nullopt},
      // slashes around the path are dropped; the tail stays byte for byte
      {"quillbank:///invite/", "/invite"},
      {"quillbank:////projects/1///?a=b", "/projects/1?a=b"},
      {"quillbank://invite?token=a#b?c//d", "/invite?token=a#b?c//d"},
      {"quillbank://invite#x?y", "/invite#x?y"},
      {"quillbank://invite?a b\\c/../", "/invite?a b\\c/../"},
      {"quillbank://?invite", std::nullopt},
      {"quillbank://#/invite", std::nullopt},
      {"quillbank://///", std::nullopt},
      // bad segments and characters
      {"quillbank://projects/../admin", std::nullopt},
      {"quillbank://projects/./1", std::nullopt},
      {"quillbank://projects//1", std::nullopt},
      {"quillbank://projects/..", std::nullopt},
      {"quillbank://projects/1 2", std::nullopt},
      {"quillbank://projects/1\t2", std::nullopt},
      {"quillbank://projects/1\r", std::nullopt},
      {"quillbank://projects/1\n", std::nullopt},
      {"quillbank://projects\\1", std::nullopt},
      {"quillbank://projects/a\\b", std::nullopt},
      {"quillbank:// invite", std::nullopt},
  };
  for (const auto& c : cases) {
    // The address is printed because all the rows fail at this one line.
    EXPECT_EQ(qb::routeFromURL(c.url), c.route) << c.url;
  }
}

TEST(LinkService, LastLinkWinsAndIsTakenOnce) {
  qb::LinkService links;
  EXPECT_EQ(links.TakePending(), "");
  // There is one slot and no queue: the second set overwrites the first, and taking the link
  // empties the slot.
  links.set("/invite?token=1");
  links.set("/projects/2");
  EXPECT_EQ(links.TakePending(), "/projects/2");
  EXPECT_EQ(links.TakePending(), "");

  qb::ServiceRegistry registry;
  qb::registerLinkService(registry, links);
  links.set("/incidents/3");
  // Through the registry the route arrives as a JSON text, and an empty slot is empty text, not
  // null or an error.
  EXPECT_EQ(*registry.call("LinkService", "TakePending", nlohmann::json::array()), "/incidents/3");
  EXPECT_EQ(*registry.call("LinkService", "TakePending", nlohmann::json::array()), "");
}

// Notes restore and focus in the order they come, since the tests compare the whole sequence.
struct FakeWindow : qb::Window {
  std::vector<std::string> calls;
  std::string id() const override { return "main"; }
  void close() override {}
  void restore() override { calls.push_back("restore"); }
  void focus() override { calls.push_back("focus"); }
  void reload() override {}
  bool isMinimised() const override { return false; }
  bool isClosed() const override { return false; }
  void setTitleBarButtonsVisible(bool) override {}
  void onClosing(std::function<void()>) override {}
};

struct FakeEvents : qb::Events {
  std::vector<std::pair<std::string, nlohmann::json>> sent;
  void emit(const std::string& name, const nlohmann::json& data) override { sent.emplace_back(name, data); }
  void on(const std::string&, Handler) override {}
};

struct FakeApp : qb::Application {
  FakeEvents bus;
  qb::MemoryLogger log;
  // Holds the handler given to onOpenURLs, so that a test can deliver addresses as the system
  // would.
  std::function<void(const std::vector<std::string>&)> openURLs;
  std::shared_ptr<qb::Window> newWindow(const qb::WindowOptions&) override { return nullptr; }
  void setMenu(qb::Menu) override {}
  qb::Events& events() override { return bus; }
  qb::Logger& logger() override { return log; }
  // Runs the work at once on the calling thread, so the effects are visible as soon as the handler
  // returns and no loop is needed.
  void post(std::function<void()> fn) override { fn(); }
  void onOpenURLs(std::function<void(const std::vector<std::string>&)> handler) override { openURLs = handler; }
  qb::Status run(int, char**) override { return {}; }
  void quit() override {}
};

struct FakeNotifier : qb::Notifier {
  std::function<void(const std::string&)> click;
  qb::Result<bool> checkAuthorization() override { return true; }
  qb::Result<bool> requestAuthorization() override { return true; }
  qb::Status send(const qb::DesktopNotification&) override { return {}; }
  void onClick(std::function<void(const std::string&)> handler) override { click = handler; }
};

struct Wiring : ::testing::Test {
  FakeApp app;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  qb::LinkService links;
  FakeNotifier notifier;
  // Registers the handlers with the fakes. Until this has run, app.openURLs and notifier.click are
  // empty, and calling an empty std::function throws.
  void SetUp() override { qb::setupLinks(app, window, links, notifier); }
};

TEST_F(Wiring, AcceptedLinksFocusNavigateAndWait) {
  ASSERT_TRUE(app.openURLs);
  // Two links before the page listens: both navigate, only the second stays pending.
  app.openURLs({"quillbank://invite?token=1", "https://elsewhere.example", "quillbank://projects/2/board"});
  EXPECT_EQ(window->calls, (std::vector<std::string>{"restore", "focus", "restore", "focus"}));
  ASSERT_EQ(app.bus.sent.size(), 2u);
  EXPECT_EQ(app.bus.sent[0], (std::pair<std::string, nlohmann::json>{"quillbank:navigate", "/invite?token=1"}));
  EXPECT_EQ(app.bus.sent[1], (std::pair<std::string, nlohmann::json>{"quillbank:navigate", "/projects/2/board"}));
  // The pending slot is filled even though the event was sent, because a page that is not
  // listening yet would miss the event and has to ask later.
  EXPECT_EQ(links.TakePending(), "/projects/2/board");
}

TEST_F(Wiring, RejectedLinksDoNothingAtAll) {
  // The handler may also be given things that are no address at all, such as a command-line flag.
  app.openURLs({"quillbank://settings/profile", "quillbank://projects/../x", "--flag"});
  EXPECT_TRUE(window->calls.empty());
  EXPECT_TRUE(app.bus.sent.empty());
  EXPECT_EQ(links.TakePending(), "");
}

TEST_F(Wiring, NotificationClicksNavigateUnfilteredAndAreNotKept) {
  ASSERT_TRUE(notifier.click);
  // A notification's link skips the route check, so a full web address reaches the page unchanged.
  // It is not put in the pending slot either.
  notifier.click("https://git.example/o/r/pulls/3");
  EXPECT_EQ(window->calls, (std::vector<std::string>{"restore", "focus"}));
  ASSERT_EQ(app.bus.sent.size(), 1u);
  EXPECT_EQ(app.bus.sent[0].second, "https://git.example/o/r/pulls/3");
  EXPECT_EQ(links.TakePending(), "");

  // Without a link the window still comes forward, and the page hears nothing.
  notifier.click("");
  // Two more calls, restore and focus, on top of the first two; the count of events stays at one.
  EXPECT_EQ(window->calls.size(), 4u);
  EXPECT_EQ(app.bus.sent.size(), 1u);
}

}  // namespace
