// Boot supervision: which copy a page load gets, the 20-second trial, rollback, and LiveUIService.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "liveui/live_ui.hpp"
#include "liveui/service.hpp"
#include "net/testing/loopback_server.hpp"
#include "tests/liveui_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;

// Runs LiveUI on a temporary folder with a hand-driven clock, so that the 20 seconds of a trial
// pass only when a test says so. Tests lay out the folder first, then call make(), then load().
struct Boot : ::testing::Test {
  lt::TempDir tmp;
  fs::path dir = tmp.path / "ui";
  qb::EmbeddedTree builtIn;
  std::shared_ptr<lt::ManualTimers> clock = std::make_shared<lt::ManualTimers>();
  lt::RecordingEvents events;
  qb::MemoryLogger log;
  // Atomic because some tests advance the clock, and with it run the reload callback, on another
  // thread.
  std::atomic<int> reloads{0};
  std::shared_ptr<qb::LiveUI> ui;
  std::unique_ptr<qb::LiveUIService> service;
  qb::LiveUIOptions options;

  void SetUp() override {
    builtIn.add("index.html", "<html><head></head>built-in</html>");
    // The built-in copy is 1.0.0; a downloaded copy is weighed against this version.
    builtIn.add("ui-manifest.json", R"({"version":"1.0.0"})");
    options.dir = dir;
    // The options keep a bare pointer. builtIn is declared before ui and service, so it is
    // destroyed after them.
    options.embedded = &builtIn;
    options.shellVersion = "1.0.0";
    options.timers = clock;
    options.firstCheck = 24h;  // no background check during these tests
  }

  // Kept out of SetUp because starting up already cleans the folder, so the files a test needs
  // must be there before this runs.
  void make() {
    ui = std::make_shared<qb::LiveUI>(options);
    ui->attach(log, events, [this] {
      ++reloads;
      load();  // as the window does: the page is requested again
    });
    service = std::make_unique<qb::LiveUIService>(ui);
  }

  // Writes the copy's files without naming it in a pointer. The page holds its own version, so the
  // text that load() returns tells which copy was served.
  void installCopy(const std::string& v) {
    lt::writeText(dir / v / "index.html", "<html><head></head>" + v + "</html>");
  }
  void point(const std::string& file, const std::string& v) { lt::writeText(dir / file, v); }
  // A page load: the page itself, as the webview asks for it.
  std::string load() {
    auto r = ui->serve(lt::request("/"));
    return lt::drain(r);
  }
  std::string status() {
    auto s = service->Status();
    return s.uiVersion + " " + s.source;
  }
};

TEST_F(Boot, AReadyCopyIsKept) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  EXPECT_NE(load().find("1.1.0"), std::string::npos);
  // One pending timer means that a trial is running; none means that it ended or was not needed.
  EXPECT_EQ(clock->pending(), 1u);
  EXPECT_EQ(status(), "1.1.0 live");
  clock->advance(19s);
  // The report counts for the copy being served; the text the page passes along does not matter.
  service->Ready("whatever the page says");
  EXPECT_EQ(clock->pending(), 0u);
  // Far beyond the 20 seconds, to show that the time-out was cancelled and not merely put off.
  clock->advance(60s);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(status(), "1.1.0 live");
  // A reload of a copy that reported in this run is not tried again.
  load();
  EXPECT_EQ(clock->pending(), 0u);
  EXPECT_FALSE(fs::exists(dir / "bad"));
  auto st = toJson(service->Status());
  EXPECT_EQ(st, json::parse(R"({"uiVersion":"1.1.0","source":"live","shellVersion":"1.0.0","desktopApi":2})"));
}

TEST_F(Boot, AboutNamesTheShellAndTheWebClientThatRuns) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  // Before the first load the built-in copy counts as running, even though current already names
  // 1.1.0.
  EXPECT_EQ(qb::aboutVersion(service->Status()), "Shell 1.0.0 · Web client 1.0.0 (embedded)");
  load();
  EXPECT_EQ(qb::aboutVersion(service->Status()), "Shell 1.0.0 · Web client 1.1.0 (live)");
}

TEST_F(Boot, ACopyThatNeverReportsIsRolledBack) {
  struct Case {
    std::string name;
    bool previousUsable;
    std::string servedAfter, currentAfter;
  };
  for (const auto& c : std::vector<Case>{{"to a usable previous", true, "1.0.5", "1.0.5"},
                                         {"to the built-in copy", false, "built-in", ""}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The cases share one temporary folder, so each has to start without the copies and the bad
    // list of the one before.
    fs::remove_all(dir, ec);
    reloads = 0;
    installCopy("1.1.0");
    if (c.previousUsable) installCopy("1.0.5");
    point("current", "1.1.0");
    // Both cases name 1.0.5 as previous; in the second its folder does not exist, so the pointer
    // leads nowhere and the built-in copy has to step in.
    point("previous", "1.0.5");
    make();
    load();
    // One millisecond short of the limit nothing may happen; the next step makes exactly 20
    // seconds and fires the rollback.
    clock->advance(19999ms);
    EXPECT_EQ(reloads, 0);
    clock->advance(1ms);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(lt::readText(dir / "bad"), "1.1.0\n");
    // A missing pointer file reads as empty text, so the next check looks at the file itself to
    // tell a removed pointer from an empty one.
    EXPECT_EQ(ui->readFile("current"), c.currentAfter);
    EXPECT_EQ(fs::exists(dir / "current"), !c.currentAfter.empty());
    EXPECT_NE(load().find(c.servedAfter), std::string::npos);
    EXPECT_EQ(ui->running(), c.previousUsable ? "1.0.5" : "1.0.0");
    auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WARN liveui: version did not boot, rolling back version=1.1.0"),
              lines.end());
    // The bad copy is never served again, even when named by current.
    point("current", "1.1.0");
    load();
    EXPECT_EQ(ui->running(), "1.0.0");
    EXPECT_EQ(clock->pending(), 0u);  // the built-in copy needs no trial
    ui.reset();
  }
}

// Loading again replaces the running time-out and does not add a second one, so a slow page that
// the user reloads gets its full time.
TEST_F(Boot, EveryLoadRestartsTheTrial) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  load();
  clock->advance(15s);
  load();  // the user reloads
  clock->advance(15s);
  EXPECT_EQ(reloads, 0);
  EXPECT_EQ(clock->pending(), 1u);
  // The second load came at 15 seconds, so its trial ends at 15 + 20 = 35. At 30 nothing had fired
  // yet.
  clock->advance(5s);
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(ui->badVersions().contains("1.1.0"));
}

TEST_F(Boot, ReadyOnTheBuiltInCopyChangesNothing) {
  make();
  load();
  EXPECT_EQ(status(), "1.0.0 embedded");
  // This report speaks for the built-in copy alone and must not vouch for a copy that is served
  // later.
  service->Ready("1.0.0");
  // The copy installed later still has to prove itself.
  installCopy("1.1.0");
  point("current", "1.1.0");
  load();
  EXPECT_EQ(clock->pending(), 1u);
  clock->advance(20s);
  EXPECT_EQ(reloads, 1);
}

TEST_F(Boot, AnInstallDuringATrialIsLeftAlone) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  load();
  // An install of 1.2.0 lands while 1.1.0 is on trial.
  installCopy("1.2.0");
  point("previous", "1.1.0");
  point("current", "1.2.0");
  // The time-out belongs to 1.1.0, the copy that was served. It is marked bad, but current now
  // names 1.2.0, so the pointer is left as it is and the reload picks up the new copy.
  clock->advance(20s);
  EXPECT_EQ(ui->badVersions(), std::set<std::string>{"1.1.0"});
  EXPECT_EQ(ui->readFile("current"), "1.2.0");
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(status(), "1.2.0 live");  // the reload serves the new copy, on trial
  EXPECT_EQ(clock->pending(), 1u);
}

TEST_F(Boot, ACurrentWhoseFolderIsGoneFallsBackToPrevious) {
  struct Case {
    std::string name, current;
    bool previousUsable;
    std::string served;
  };
  for (const auto& c : std::vector<Case>{{"missing folder", "1.2.0", true, "1.1.0"},
                                         {"folder without index.html", "1.3.0", true, "1.1.0"},
                                         {"missing, previous missing too", "1.2.0", false, "built-in"}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (c.previousUsable) installCopy("1.1.0");
    // A folder without the page does not count as a copy, even if other parts of it are there.
    fs::create_directories(dir / "1.3.0" / "assets");
    point("current", c.current);
    point("previous", "1.1.0");
    make();
    EXPECT_NE(load().find(c.served), std::string::npos);
    EXPECT_EQ(ui->running(), c.previousUsable ? "1.1.0" : "1.0.0");
    EXPECT_EQ(ui->readFile("current"), c.current) << "the pointers are the store's to change, not a page load's";
    if (c.previousUsable) {
      // The fallback is on trial like any downloaded copy; a rollback leaves current alone.
      EXPECT_EQ(clock->pending(), 1u);
      // When the fallback fails as well, nothing downloaded is left to use and the built-in copy
      // runs.
      clock->advance(20s);
      EXPECT_EQ(ui->badVersions(), std::set<std::string>{"1.1.0"});
      EXPECT_EQ(ui->running(), "1.0.0");
    }
    ui.reset();
  }
}

TEST_F(Boot, TheRollbackDoesNotWaitForARunningDownload) {
  installCopy("1.1.0");
  installCopy("1.0.5");
  point("current", "1.1.0");
  point("previous", "1.0.5");
  make();
  load();
  // A slow install holds the fetch lock on its own thread for the whole trial.
  std::promise<void> release;
  // Tells the test that the lock is really taken; without it the clock could move before the
  // install thread had started.
  std::promise<void> held;
  std::thread install([&] {
    auto fetching = ui->lockFetch();
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  // Runs on its own thread so that a rollback that blocks shows up as a failed wait and not as a
  // test that hangs.
  auto rolled = std::async(std::launch::async, [&] { clock->advance(20s); });
  bool inTime = rolled.wait_for(10s) == std::future_status::ready;
  // Released before the result is checked, so that both threads can finish even when the rollback
  // was stuck.
  release.set_value();
  install.join();
  rolled.wait();
  EXPECT_TRUE(inTime) << "the rollback waited for the download";
  EXPECT_EQ(ui->readFile("current"), "1.0.5");
  EXPECT_EQ(ui->badVersions(), std::set<std::string>{"1.1.0"});
  EXPECT_EQ(reloads, 1);
}

TEST_F(Boot, StartUpRemovesLeftoversOfInterruptedWrites) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  // A leftover is the name of a file the app writes, then .tmp- and twelve hex digits. The third
  // one lies a level above the folder and is cleaned up too.
  const char* leftovers[] = {"current.tmp-0123456789ab", "previous.tmp-abcdef012345",
                             "../server.json.tmp-00ff00ff00ff"};
  // Near misses, which must stay: a suffix that is not twelve hex digits, two names that are not
  // the app's own, and a real file without a suffix.
  const char* kept[] = {"current.tmp-short", "notes.tmp-0123456789ab", "../other.json.tmp-0123456789ab", "bad"};
  for (auto name : leftovers) lt::writeText(dir / name, "half");
  for (auto name : kept) lt::writeText(dir / name, "keep");
  fs::create_directories(dir / "previous.tmp-0123456789aa");  // a folder is not a file write's
  make();
  for (auto name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (auto name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(ui->readFile("current"), "1.1.0");
}

// A downloaded copy older than the built-in one, here 0.9.0 against 1.0.0, is passed over. The
// built-in copy needs no trial, so no timer is started.
TEST_F(Boot, ABuiltInCopyNewerThanCurrentWins) {
  installCopy("0.9.0");
  point("current", "0.9.0");
  make();
  EXPECT_NE(load().find("built-in"), std::string::npos);
  EXPECT_EQ(status(), "1.0.0 embedded");
  EXPECT_EQ(clock->pending(), 0u);
  EXPECT_TRUE(fs::exists(dir / "0.9.0/index.html"));  // kept on disk
}

TEST_F(Boot, ARollbackGoesOnWhenBadCannotBeWritten) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  // Makes the write of the bad list fail. The pointer must still be removed and the page reloaded,
  // or the user would be left with a copy that does not start.
  fs::create_directories(dir / "bad");  // a folder where the file should be
  load();
  clock->advance(20s);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(fs::exists(dir / "current"));
  auto lines = log.lines();
  ASSERT_GE(lines.size(), 2u);
  // The failure is logged after the rollback warning, so it is the last line.
  EXPECT_TRUE(lines.back().starts_with("WARN liveui: could not record bad version error=")) << lines.back();
}

// Page loads, boot reports and time-outs from many threads at once (run under the sanitizers).
TEST_F(Boot, ConcurrentLoadsAndReports) {
  installCopy("1.1.0");
  installCopy("1.2.0");
  lt::writeText(dir / "1.1.0/app.js", "one");
  lt::writeText(dir / "1.2.0/app.js", "two");
  point("current", "1.1.0");
  make();
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // Odd threads ask for the script and even ones for the page; threads 0 and 3 also report
    // ready, so that trials are both ended and left to run out.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto r = ui->serve(lt::request(t % 2 ? "/app.js" : "/"));
        (void)lt::drain(r);  // read it all, as the page would
        // 404 is a proper answer here: once the built-in copy is served, there is no app.js to
        // find.
        if (r.status != 200 && r.status != 404) ++bad;
        if (t % 3 == 0) service->Ready("");
      }
    });
  }
  std::thread flipper([&] {
    for (int i = 0; !done; ++i) {
      point("current", i % 2 ? "1.2.0" : "1.1.0");
      // Three steps make 21 seconds, so time-outs do fire between the loads unless a report or a
      // new load gets in first.
      clock->advance(7s);
      (void)service->Status();
    }
  });
  for (auto& t : threads) t.join();
  // Set after the loading threads are done, so that pointers and clock keep moving for as long as
  // pages are being served.
  done = true;
  flipper.join();
  EXPECT_EQ(bad, 0);
}

TEST_F(Boot, StaleTimeoutsDoNothing) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  load();
  // The user switches servers before the time-out: current is gone and the next load is built-in.
  ui->clearPointers();
  // Serving the built-in copy ends the trial of 1.1.0. The old time-out must then neither reload
  // the page nor mark the copy as bad.
  load();
  clock->advance(60s);
  EXPECT_EQ(reloads, 0);
  EXPECT_FALSE(fs::exists(dir / "bad"));
}

TEST_F(Boot, CheckAnswersReadyUntilThePageReloads) {
  qb::net::testing::LoopbackServer server;
  std::map<std::string, std::string> files = {{"index.html", "<html><head></head>1.1.0</html>"}};
  // The checksum and the size are computed from the very text the server sends, so the download
  // matches its manifest.
  json manifest = {{"version", "1.1.0"},
                   {"desktopApi", 2},
                   {"files",
                    {{{"path", "index.html"},
                      {"sha256", lt::sha256Hex(files["index.html"])},
                      {"size", files["index.html"].size()}}}},
                   {"releases", {{{"version", "1.1.0"}, {"notes", {"Faster boards"}}}}}};
  server.http().Get("/ui-manifest.json", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(manifest.dump(), "application/json");
  });
  server.http().Get("/index.html", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(files["index.html"], "text/html");
  });
  server.start();
  // The options are handed over when LiveUI is built, so the address, known once the server has
  // started, must be set before make().
  options.base = server.url();
  make();
  load();

  auto first = service->Check();
  ASSERT_TRUE(first.has_value()) << first.error().message;
  EXPECT_EQ(toJson(*first),
            json::parse(R"({"version":"1.1.0","ready":true,"notes":[{"version":"1.1.0","notes":["Faster boards"]}]})"));
  // A check that the page asked for answers through its return value and sends no event as well.
  EXPECT_TRUE(events.events().empty());

  // The check installed 1.1.0 but left the running page alone; this load is what switches to it,
  // after which the same manifest offers nothing new.
  EXPECT_NE(load().find("1.1.0"), std::string::npos);
  auto second = service->Check();
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(toJson(*second), json::parse(R"({"version":"","ready":false,"notes":[]})"));

  server.stop();
  // An unreachable server is an error that names the request, unlike the empty answer for "nothing
  // new".
  auto down = service->Check();
  ASSERT_FALSE(down.has_value());
  EXPECT_NE(down.error().message.find("GET " + server.url() + "/ui-manifest.json"), std::string::npos)
      << down.error().message;
}

TEST_F(Boot, TheRegisteredServiceSpeaksJson) {
  installCopy("1.1.0");
  point("current", "1.1.0");
  make();
  load();
  qb::ServiceRegistry registry;
  qb::registerLiveUIService(registry, *service);
  auto st = registry.call("LiveUIService", "Status", json::array());
  ASSERT_TRUE(st.has_value());
  EXPECT_EQ((*st)["source"], "live");
  // The version given here is not the one running, and the trial ends all the same.
  auto ready = registry.call("LiveUIService", "Ready", json::array({"0.19.0"}));
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(clock->pending(), 0u);
  // The argument may be left out.
  EXPECT_TRUE(registry.call("LiveUIService", "Ready", json::array()).has_value());
  auto check = registry.call("LiveUIService", "Check", json::array());
  ASSERT_TRUE(check.has_value()) << check.error().message;  // no server chosen: nothing to do
  EXPECT_EQ((*check)["ready"], false);
}

// The real timer thread, with a short wait.
TEST(LiveUIBootClock, TheTimerThreadRollsBack) {
  lt::TempDir tmp;
  auto dir = tmp.path / "ui";
  lt::writeText(dir / "2.0.0/index.html", "<html></html>");
  lt::writeText(dir / "current", "2.0.0");
  // No timers are passed in, so LiveUI uses its own thread, and bootWait cuts the trial to 50
  // milliseconds. There is no built-in copy either.
  qb::LiveUIOptions o;
  o.dir = dir;
  o.bootWait = 50ms;
  o.firstCheck = 24h;
  qb::LiveUI ui(o);
  lt::RecordingEvents events;
  qb::MemoryLogger log;
  std::mutex mu;
  std::condition_variable cv;
  bool reloaded = false;
  ui.attach(log, events, [&] {
    // The callback arrives on the timer thread, so the flag is guarded by the mutex that the wait
    // below uses.
    std::lock_guard lock(mu);
    reloaded = true;
    cv.notify_all();
  });
  auto r = ui.serve(lt::request("/index.html"));
  EXPECT_EQ(ui.running(), "2.0.0");
  std::unique_lock lock(mu);
  // The condition also covers a reload that came before the wait began. The 30 seconds are a limit
  // for slow machines; a normal run ends far sooner.
  ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return reloaded; }));
  // With no previous copy to return to, the rollback removes the pointer, and it has done so by
  // the time it asks for the reload.
  EXPECT_FALSE(fs::exists(dir / "current"));
  EXPECT_TRUE(ui.badVersions().contains("2.0.0"));
}

}  // namespace
