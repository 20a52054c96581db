/*
 * Tests the window service against a fake application and fake windows that record what is done to
 * them. The service asks FakeApp for windows, FakeApp keeps each one in made, and the tests then
 * read the options, counters and flags of those windows. The main window is created by the fixture
 * and handed over directly, so made counts settings windows only.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "windowservice/window_service.hpp"

namespace {

// Stands in for a real window by counting calls and holding state. Closing handlers are kept after
// they run, which lets a test fire them a second time.
struct FakeWindow final : qb::Window {
  explicit FakeWindow(qb::WindowOptions o) : options(std::move(o)) {}
  qb::WindowOptions options;
  bool minimised = false, closed = false, buttons = true;
  int focused = 0, restored = 0;
  std::vector<std::function<void()>> closing;

  std::string id() const override { return "w"; }
  void close() override {
    // A second close does nothing, so handlers run once per closed window. They run before closed
    // is set and therefore still see isClosed() as false.
    if (closed) return;
    for (auto& h : closing) h();
    closed = true;
  }
  void restore() override {
    ++restored;
    // Clearing the flag matters to the tests: a service that looks at isMinimised() will not
    // restore the same window twice.
    minimised = false;
  }
  void focus() override { ++focused; }
  void reload() override {}
  bool isMinimised() const override { return minimised; }
  bool isClosed() const override { return closed; }
  void setTitleBarButtonsVisible(bool v) override { buttons = v; }
  void onClosing(std::function<void()> h) override { closing.push_back(std::move(h)); }
};

struct FakeApp final : qb::Application {
  // Shared ownership keeps a window readable after the service has dropped it.
  std::vector<std::shared_ptr<FakeWindow>> made;
  qb::MemoryLogger log;
  struct NoEvents : qb::Events {
    void emit(const std::string&, const nlohmann::json&) override {}
    void on(const std::string&, Handler) override {}
  } events_;

  std::shared_ptr<qb::Window> newWindow(const qb::WindowOptions& o) override {
    made.push_back(std::make_shared<FakeWindow>(o));
    return made.back();
  }
  void setMenu(qb::Menu) override {}
  qb::Events& events() override { return events_; }
  qb::Logger& logger() override { return log; }
  // Runs the function at once, so a test sees the effect of posted work without an event loop.
  void post(std::function<void()> fn) override { fn(); }
  void onOpenURLs(std::function<void(const std::vector<std::string>&)>) override {}
  qb::Status run(int, char**) override { return {}; }
  void quit() override {}
};

TEST(SettingsURL, SectionFromPath) {
  // Slashes around the "settings" prefix and at the end are ignored, as are query and fragment,
  // but an empty inner segment as in "a//b" is not. Capitals, underscores, dots, spaces, non-ASCII
  // bytes and misplaced hyphens lead to "profile", so the page is never given an odd section.
  const std::pair<const char*, const char*> cases[] = {
      {"/settings/company/general?x=1", "company/general"},
      {"", "profile"},
      {"Team", "profile"},
      {"settings/team/", "team"},
      {"/settings", "profile"},
      {"team#members", "team"},
      {"/settings/api-keys", "api-keys"},
      {"///settings///members/roles//", "members/roles"},
      {"settings/a--b", "profile"},
      {"settings/a-", "profile"},
      {"settings/-a", "profile"},
      {"settings/a//b", "profile"},
      {"settings/a_b", "profile"},
      {"settings/caf\xc3\xa9", "profile"},
      {"settings/../admin", "profile"},
      {"settings/x y", "profile"},
      {"?window=settings", "profile"},
  };
  for (const auto& [path, section] : cases) {
    EXPECT_EQ(qb::settingsURL(path), std::string("/?window=settings#/settings/") + section) << "path " << path;
  }
}

// The service holds a plain pointer to app. Members are destroyed in reverse order, so app must
// stay declared before service.
struct WindowServiceTest : ::testing::Test {
  FakeApp app;
  qb::WindowService service;
  std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>(qb::mainWindowOptions());
  void SetUp() override {
    service.app = &app;
    service.window = main;
    service.css = "body{}";
  }
};

TEST_F(WindowServiceTest, OneSettingsWindowShowingTheFirstPath) {
  service.OpenSettings("/settings/team");
  service.OpenSettings("/settings/company/general");
  ASSERT_EQ(app.made.size(), 1u);
  auto& w = *app.made[0];
  EXPECT_EQ(w.options.url, "/?window=settings#/settings/team");
  EXPECT_EQ(w.options.title, "Settings");
  EXPECT_EQ(w.options.css, "body{}");
  // Two calls but one focus: the first call creates the window without focusing it, and the second
  // focuses it and leaves its URL alone.
  EXPECT_EQ(w.focused, 1);
  EXPECT_EQ(w.restored, 0);

  w.minimised = true;
  service.OpenSettings("x");
  EXPECT_EQ(w.restored, 1);
  EXPECT_EQ(w.focused, 2);
  EXPECT_EQ(app.made.size(), 1u);
}

TEST_F(WindowServiceTest, ClosedSettingsWindowIsForgottenAndReopened) {
  service.OpenSettings("team");
  app.made[0]->close();  // its own close button
  service.OpenSettings("profile");
  ASSERT_EQ(app.made.size(), 2u);
  EXPECT_EQ(app.made[1]->options.url, "/?window=settings#/settings/profile");

  // A late closing event of the old window must not forget the new one.
  for (auto& h : app.made[0]->closing) h();
  // If the old handler had cleared the service's current window, this call would create a third
  // one.
  service.OpenSettings("team");
  EXPECT_EQ(app.made.size(), 2u);
}

TEST_F(WindowServiceTest, CloseSettingsClosesOnlyTheOpenOne) {
  service.closeSettings();  // none open: nothing happens
  service.OpenSettings("team");
  service.closeSettings();
  EXPECT_TRUE(app.made[0]->closed);
  EXPECT_FALSE(main->closed);
  // A second window shows that closeSettings also made the service let go of the first.
  service.OpenSettings("team");
  EXPECT_EQ(app.made.size(), 2u);
}

TEST_F(WindowServiceTest, FocusMainAndTitleBarButtons) {
  main->minimised = true;
  service.FocusMain();
  EXPECT_EQ(main->restored, 1);
  EXPECT_EQ(main->focused, 1);
  // The window is no longer minimised, so this call may focus it but must not restore it again.
  service.FocusMain();
  EXPECT_EQ(main->restored, 1);

  service.OpenSettings("team");
  service.SetTrafficLightsVisible(false);
  EXPECT_FALSE(main->buttons);
  EXPECT_TRUE(app.made[0]->buttons);
  service.SetTrafficLightsVisible(true);
  EXPECT_TRUE(main->buttons);
}

TEST_F(WindowServiceTest, BoundMethods) {
  qb::ServiceRegistry registry;
  qb::registerWindowService(registry, service);
  EXPECT_EQ(registry.serviceNames(), std::vector<std::string>{"WindowService"});
  ASSERT_TRUE(registry.call("WindowService", "OpenSettings", nlohmann::json::array({"/settings/team"})));
  EXPECT_EQ(app.made.at(0)->options.url, "/?window=settings#/settings/team");
  // A text where a bool is expected must fail the call instead of being converted.
  EXPECT_FALSE(registry.call("WindowService", "SetTrafficLightsVisible", nlohmann::json::array({"no"})));
  ASSERT_TRUE(registry.call("WindowService", "SetTrafficLightsVisible", nlohmann::json::array({false})));
  EXPECT_FALSE(main->buttons);
  ASSERT_TRUE(registry.call("WindowService", "FocusMain", nlohmann::json::array()));
  EXPECT_EQ(main->focused, 1);
}

}  // namespace
