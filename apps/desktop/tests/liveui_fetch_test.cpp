// Fetching and installing web-client copies from a real HTTP server on loopback. Every case compares a
// listing of the configuration folder before and after.
#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "liveui/live_ui.hpp"
#include "liveui/service.hpp"
#include "net/testing/loopback_server.hpp"
#include "tests/liveui_support.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using qb::net::testing::Gate;
using qb::net::testing::LoopbackServer;

// What the test server publishes: files by path and a manifest text.
struct Site {
  // Guards the fields below: handle runs on the server's threads while a test swaps files,
  // manifest or hook.
  std::mutex mu;
  std::map<std::string, std::string> files;
  std::string manifest;
  int manifestStatus = 200;
  std::map<std::string, int> hits;
  // Runs first; true means it answered.
  std::function<bool(const httplib::Request&, httplib::Response&)> hook;

  // The hook is copied under the lock and called without it. A hook may block on a gate or sleep,
  // and holding mu meanwhile would stall the other requests and any test calling publish or
  // setHook.
  void handle(const httplib::Request& req, httplib::Response& res) {
    std::function<bool(const httplib::Request&, httplib::Response&)> h;
    {
      std::lock_guard lock(mu);
      ++hits[req.path];
      h = hook;
    }
    if (h && h(req, res)) return;
    std::lock_guard lock(mu);
    if (req.path == "/ui-manifest.json") {
      res.status = manifestStatus;
      res.set_content(manifest, "application/json");
      return;
    }
    // Keys carry no leading slash, so "/assets/app.js" is looked up as "assets/app.js". The path
    // arrives percent-decoded, which lets names with spaces or "#" match.
    auto it = files.find(req.path.substr(1));
    if (it == files.end()) {
      res.status = 404;
      return;
    }
    res.set_content(it->second, "application/octet-stream");
  }
  // A path that was never requested gets a zero entry here, so the result is 0 rather than an
  // error.
  int hitsOf(const std::string& path) {
    std::lock_guard lock(mu);
    return hits[path];
  }
};

// The tag goes into two files so that copies of different versions differ in content. The other
// two cover nested folders and a file of zero bytes.
std::map<std::string, std::string> webClient(const std::string& tag) {
  return {{"index.html", "<html><head><script src=/assets/app.js></script></head>" + tag + "</html>"},
          {"assets/app.js", "console.log('" + tag + "')"},
          {"assets/deep/er/style.css", "body{}"},
          {"empty.txt", ""}};
}

// Hashes and sizes are taken from the content passed in, so changing site.files afterwards makes
// the server contradict its manifest. The map is ordered by path: for webClient, files[0] is
// "assets/app.js" and "index.html" comes last.
json manifestFor(const std::string& version, const std::map<std::string, std::string>& files,
                 json releases = json::array(), int desktopApi = 2) {
  json list = json::array();
  for (const auto& [path, content] : files)
    list.push_back({{"path", path}, {"sha256", lt::sha256Hex(content)}, {"size", content.size()}});
  return {{"version", version}, {"desktopApi", desktopApi}, {"files", list}, {"releases", releases}};
}

// Member order matters because destruction runs backwards: ui goes before the log and events it
// was attached to, and server goes before the site its handler uses.
struct Fetch : ::testing::Test {
  lt::TempDir tmp;
  fs::path dir = tmp.path / "ui";
  qb::EmbeddedTree builtIn;
  Site site;
  LoopbackServer server;
  lt::RecordingEvents events;
  qb::MemoryLogger log;
  std::shared_ptr<qb::LiveUI> ui;
  qb::LiveUIOptions options;

  void SetUp() override {
    builtIn.add("index.html", "<html><head></head>built-in</html>");
    // 1.0.0 is the version an offered copy has to beat: the fault cases expect 1.0.0 and 0.9.9 to
    // install nothing.
    builtIn.add("ui-manifest.json", manifestFor("1.0.0", {{"index.html", ""}}).dump());
    server.http().Get(".*", [this](const httplib::Request& q, httplib::Response& r) { site.handle(q, r); });
    server.start();
    options.dir = dir;
    options.embedded = &builtIn;
    options.base = server.url();
    // No test here advances this clock, so a callback that waits on it does not run.
    options.timers = std::make_shared<lt::ManualTimers>();
  }

  // Builds a new LiveUI from options as they are at the call, so options must be edited first. The
  // fixture's hold on the previous instance is dropped before the new one is attached.
  qb::LiveUI& make() {
    ui = std::make_shared<qb::LiveUI>(options);
    ui->attach(log, events, [] {});
    return *ui;
  }

  // Replaces files and manifest under one lock, so a request never sees one without the other. It
  // overwrites any earlier edit of either, so tampering has to come after it; status and hook stay
  // as they were.
  void publish(const std::string& version, const std::map<std::string, std::string>& files,
               json releases = json::array(), int desktopApi = 2) {
    std::lock_guard lock(site.mu);
    site.files = files;
    site.manifest = manifestFor(version, files, std::move(releases), desktopApi).dump();
  }
  void setManifest(std::string text) {
    std::lock_guard lock(site.mu);
    site.manifest = std::move(text);
  }
  void setHook(std::function<bool(const httplib::Request&, httplib::Response&)> h) {
    std::lock_guard lock(site.mu);
    site.hook = std::move(h);
  }
  // Lists the parent of dir, so a write that escapes the ui folder shows up too: "../../evil"
  // taken from ui/1.1.0/ would land directly in tmp.path.
  std::vector<std::string> everything() const { return lt::listing(tmp.path); }
};

TEST_F(Fetch, InstallsANewerCopyOnceAndPrunesTheRest) {
  // 1.0.3 is being served; since then 1.0.5 was installed over 1.0.4, and leftovers lie around.
  lt::writeText(dir / "1.0.3/index.html", "1.0.3");
  lt::writeText(dir / "current", "1.0.3");
  lt::writeText(tmp.path / "server.json", "{}");
  auto& live = make();
  // Serving a page settles the running version at 1.0.3. The folders and the new current written
  // below then leave running and current different, which is what the pruning has to cope with.
  auto page = live.serve(lt::request("/"));
  ASSERT_TRUE(live.live());
  EXPECT_EQ(live.running(), "1.0.3");
  for (std::string v : {"1.0.4", "1.0.5", "0.9.0"}) lt::writeText(dir / v / "index.html", v);
  lt::writeText(dir / "1.0.5.tmp-0123456789ab/index.html", "half");
  lt::writeText(dir / "current", "1.0.5");
  lt::writeText(dir / "previous", "1.0.4");
  lt::writeText(dir / "bad", "0.1.0\n");
  lt::writeText(dir / "current.tmp-leftover", "x");  // temporary files of atomic writes are never touched

  auto files = webClient("1.1.0");
  // The notes are cut at the running 1.0.3, not at the installed 1.0.5: 1.0.4 is reported and
  // 1.0.2 is not. Blank notes are dropped, so 1.1.0 keeps only "New board".
  json releases = json::array({{{"version", "1.1.0"}, {"notes", {"New board", " "}}},
                               {{"version", "1.0.4"}, {"notes", {"Fixes"}}},
                               {{"version", "1.0.2"}, {"notes", {"Old"}}},
                               {{"version", "1.0.1"}, {"notes", {" "}}}});
  publish("1.1.0", files, releases);
  live.fetchOnce();

  EXPECT_EQ(live.readFile("current"), "1.1.0");
  EXPECT_EQ(live.readFile("previous"), "1.0.5");
  // Three copies survive: 1.1.0 as current, 1.0.5 as previous and 1.0.3 because it is still being
  // served. 1.0.4, 0.9.0 and the half-made 1.0.5.tmp folder are gone, while the bad list stays.
  std::vector<std::string> want = {"server.json={}",
                                   "ui/",
                                   "ui/1.0.3/",
                                   "ui/1.0.3/index.html=1.0.3",
                                   "ui/1.0.5/",
                                   "ui/1.0.5/index.html=1.0.5",
                                   "ui/1.1.0/",
                                   "ui/1.1.0/assets/",
                                   "ui/1.1.0/assets/app.js=" + files["assets/app.js"],
                                   "ui/1.1.0/assets/deep/",
                                   "ui/1.1.0/assets/deep/er/",
                                   "ui/1.1.0/assets/deep/er/style.css=body{}",
                                   "ui/1.1.0/empty.txt=",
                                   "ui/1.1.0/index.html=" + files["index.html"],
                                   "ui/bad=0.1.0\n",
                                   "ui/current=1.1.0",
                                   "ui/current.tmp-leftover=x",
                                   "ui/previous=1.0.5"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(everything(), want);

  auto seen = events.events();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, "ui:update-ready");
  EXPECT_EQ(seen[0].second, json::parse(R"({"version":"1.1.0","notes":[
      {"version":"1.1.0","notes":["New board"]},{"version":"1.0.4","notes":["Fixes"]}]})"));
  auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "INFO liveui: installed version=1.1.0"), lines.end());

  // The same manifest again: nothing is downloaded, nothing is emitted.
  int before = site.hitsOf("/assets/app.js");
  live.fetchOnce();
  EXPECT_EQ(site.hitsOf("/assets/app.js"), before);
  // One request per fetchOnce: the manifest is read again each time, and its version decides that
  // no file needs downloading.
  EXPECT_EQ(site.hitsOf("/ui-manifest.json"), 2);
  EXPECT_EQ(events.events().size(), 1u);
  EXPECT_EQ(everything(), want);
}

// The cases share one folder holding 1.0.5 as current and 1.0.4 as previous. Each must leave the
// listing identical, whether check reports an error or just an empty version.
TEST_F(Fetch, FaultsLeaveEverythingAsItWas) {
  lt::writeText(dir / "1.0.5/index.html", "old");
  lt::writeText(dir / "1.0.4/index.html", "older");
  lt::writeText(dir / "current", "1.0.5");
  lt::writeText(dir / "previous", "1.0.4");
  lt::writeText(tmp.path / "server.json", "{}");

  auto files = webClient("1.1.0");
  auto hashOf = [&](const std::string& p) { return lt::sha256Hex(files[p]); };
  struct Case {
    std::string name;
    std::function<void(Fetch&)> setup;
    std::string error;  // empty: no error, nothing installed
    // The default values double as a marker: the end of the loop compares against 20000 and 300000
    // to recognise cases with a shortened deadline.
    std::chrono::milliseconds manifestDeadline{20000}, installDeadline{300000};
  };
  // The returned function outlives this call, so edit is captured by copy, while files lives as
  // long as the test. The edited manifest is set after publish, which would otherwise overwrite
  // it.
  auto withManifest = [&](const std::function<void(json&)>& edit) {
    return [&files, edit](Fetch& f) {
      auto m = manifestFor("1.1.0", files);
      edit(m);
      f.publish("1.1.0", files);
      f.setManifest(m.dump());
    };
  };
  // Stays shut until the end of the test, so the requests of both deadline cases are still held
  // when their checks give up.
  Gate gate;
  std::vector<Case> cases = {
      {"equal to the built-in version", [&](Fetch& f) { f.publish("1.0.0", files); }, ""},
      {"older than the built-in version", [&](Fetch& f) { f.publish("0.9.9", files); }, ""},
      {"for another desktop interface", [&](Fetch& f) { f.publish("1.1.0", files, json::array(), 3); }, ""},
      {"listed as bad",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         lt::writeText(f.dir / "bad", "1.1.0\n");
       },
       ""},
      {"one byte too many",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         // Four bytes are added, yet the expected error counts only one over. The file has 20
         // bytes, 24 are served and the text says "size 21, want 20", so counting ends at the
         // first excess byte.
         f.site.files["assets/app.js"] += "!!!!";
       },
       "assets/app.js: size " + std::to_string(files["assets/app.js"].size() + 1) + ", want " +
           std::to_string(files["assets/app.js"].size())},
      {"one byte short",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         f.site.files["assets/app.js"].pop_back();
       },
       "assets/app.js: size " + std::to_string(files["assets/app.js"].size() - 1) + ", want " +
           std::to_string(files["assets/app.js"].size())},
      {"content that does not match its hash",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         // The length is unchanged, so the size check passes and only the hash can catch it.
         f.site.files["assets/app.js"][0] = 'X';
       },
       "assets/app.js: sha256 mismatch"},
      {"a file the server does not have",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         // The entry has size 0, and the expected error shows that even an empty file is requested
         // rather than just created.
         f.site.files.erase("empty.txt");
       },
       "GET empty.txt: 404 Not Found"},
      {"no manifest", [&](Fetch& f) { f.site.manifestStatus = 503; }, "GET ui-manifest.json: 503 Service Unavailable"},
      {"a manifest that is not JSON", [&](Fetch& f) { f.setManifest("<html>"); }, "manifest: parse error"},
      {"unsafe path", withManifest([](json& m) { m["files"][0]["path"] = "../../evil"; }),
       "manifest: unsafe path \"../../evil\""},
      {"absolute path", withManifest([](json& m) { m["files"][0]["path"] = "/tmp/evil"; }),
       "manifest: unsafe path \"/tmp/evil\""},
      {"bad version", withManifest([](json& m) { m["version"] = "../1.1.0"; }), "manifest: bad version \"../1.1.0\""},
      {"no index.html", withManifest([&](json& m) {
         // The one entry left has a correct hash and size, so the missing index.html is the only
         // reason to refuse.
         m["files"] = json::array({{{"path", "assets/app.js"},
                                    {"sha256", hashOf("assets/app.js")},
                                    {"size", files["assets/app.js"].size()}}});
       }),
       "manifest: manifest has no index.html"},
      {"a manifest of 4 MiB and one byte", withManifest([](json& m) {
         auto text = m.dump();
         // The new member adds its own 13 characters, a comma, the quoted key, a colon and two
         // quotes, so these are subtracted to land exactly one byte over the limit. The text is
         // valid JSON as a whole; the parse error comes from its length.
         m["padding"] =
             std::string(qb::kMaxManifestBytes + 1 - text.size() - std::string(",\"padding\":\"\"").size(), 'x');
         EXPECT_EQ(m.dump().size(), qb::kMaxManifestBytes + 1);
       }),
       "manifest: parse error"},
      {"a manifest slower than its deadline",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         f.setHook([&](const httplib::Request& q, httplib::Response&) {
           if (q.path == "/ui-manifest.json") gate.wait();
           return false;
         });
       },
       "deadline exceeded", std::chrono::milliseconds(300)},
      {"an install slower than its deadline",
       [&](Fetch& f) {
         f.publish("1.1.0", files);
         f.setHook([&](const httplib::Request& q, httplib::Response&) {
           // The manifest is answered at once and only index.html is held, so the install deadline
           // runs out and not the manifest one.
           if (q.path == "/index.html") gate.wait();
           return false;
         });
       },
       "deadline exceeded", std::chrono::milliseconds(20000), std::chrono::milliseconds(300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::lock_guard lock(site.mu);
      // Clears what the previous case left behind. A request still held at the gate runs its own
      // copy of the hook, so it is not disturbed.
      site.hook = nullptr;
      site.manifestStatus = 200;
    }
    std::error_code ec;
    // A leftover bad list naming 1.1.0 would make the later cases skip the version before reaching
    // their fault.
    fs::remove(dir / "bad", ec);
    c.setup(*this);
    // The deadlines reach the live UI through its constructor, so they are set before make.
    options.manifestDeadline = c.manifestDeadline;
    options.installDeadline = c.installDeadline;
    auto& live = make();
    // Taken after setup, because a case may itself write into the folder, as the bad list does.
    auto before = everything();
    auto got = live.check();
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_EQ(*got, "");
    } else {
      ASSERT_FALSE(got.has_value()) << "installed " << *got;
      // Decoder and transport texts are matched by their part; the live UI's own texts exactly.
      if (c.error.ends_with("parse error") || c.error == "deadline exceeded") {
        EXPECT_NE(got.error().message.find(c.error), std::string::npos) << got.error().message;
      } else {
        EXPECT_EQ(got.error().message, c.error);
      }
    }
    EXPECT_EQ(everything(), before);
    // fetchOnce logs the failure and emits nothing.
    if (!c.error.empty() && c.manifestDeadline.count() == 20000 && c.installDeadline.count() == 300000) {
      live.fetchOnce();
      auto lines = log.lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(lines.back().starts_with("WARN liveui: fetch failed error=")) << lines.back();
    }
    // events is shared by all cases, so an emit in any earlier round would show here as well.
    EXPECT_TRUE(events.events().empty());
  }
  // Lets the held handlers finish while gate still exists; they refer to it by reference.
  gate.open();
}

TEST_F(Fetch, AFailureReportsTheFirstBadFileInManifestOrder) {
  // Files download a few at once: a later file failing first must not hide an earlier one's error.
  std::map<std::string, std::string> files = {{"index.html", "<html></html>"}};
  // Eleven scripts plus index.html make twelve files, with assets/a.js first in manifest order and
  // assets/k.js next to last.
  for (char c = 'a'; c <= 'k'; ++c) files[std::string("assets/") + c + ".js"] = std::string(100, c);
  auto m = manifestFor("1.1.0", files);
  publish("1.1.0", files);
  {
    std::lock_guard lock(site.mu);
    site.files["assets/a.js"][0] = 'X';  // answered late, and wrong
    site.files.erase("assets/k.js");     // answered at once: 404
  }
  // Only a.js is delayed, and the sleep happens outside site.mu, so the 404 for k.js can arrive
  // well before the mismatch of a.js is known.
  setHook([](const httplib::Request& q, httplib::Response&) {
    if (q.path == "/assets/a.js") std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return false;
  });
  make();
  auto st = ui->check();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, "assets/a.js: sha256 mismatch");
  EXPECT_FALSE(fs::exists(dir / "current"));
  // The abandoned install must also remove its temporary folder, including files that had
  // downloaded correctly.
  for (const auto& entry : everything()) EXPECT_EQ(entry.find(".tmp-"), std::string::npos) << entry;
}

TEST_F(Fetch, HashesInEitherCaseAndSpecialPaths) {
  std::map<std::string, std::string> files = {{"index.html", "<html></html>"},
                                              {"assets/name with spaces.js", "1"},
                                              {"assets/caf\xC3\xA9#?.js", "2"},
                                              {"assets/100%.css", "3"}};
  auto m = manifestFor("1.1.0", files);
  for (auto& f : m["files"]) {
    auto h = f["sha256"].get<std::string>();
    // Letters become upper case and digits stay, so the hash has the same value in the other
    // spelling. The manifest must be accepted regardless.
    std::transform(h.begin(), h.end(), h.begin(), ::toupper);
    f["sha256"] = h;
  }
  publish("1.1.0", files);
  setManifest(m.dump());
  auto& live = make();
  auto got = live.check();
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, "1.1.0");
  for (const auto& [path, content] : files) EXPECT_EQ(lt::readText(dir / "1.1.0" / path), content) << path;
  EXPECT_EQ(live.readFile("current"), "1.1.0");
  EXPECT_FALSE(fs::exists(dir / "previous"));  // there was no current before
}

TEST_F(Fetch, ReleaseNotesOfAnotherInterfaceLevelAreIgnored) {
  auto& live = make();
  // 1.0.0 equals the built-in version, so nothing is installed, yet its release notes are kept.
  publish("1.0.0", webClient("a"), json::array({{{"version", "1.0.0"}, {"notes", {"kept"}}}}));
  ASSERT_TRUE(live.check().has_value());
  EXPECT_EQ(live.notesSince("0.0.0"), (std::vector<qb::LiveUIRelease>{{"1.0.0", {"kept"}}}));
  // Level 3 does not match, so the check succeeds without installing and the earlier notes are
  // neither replaced nor extended.
  publish("2.0.0", webClient("b"), json::array({{{"version", "2.0.0"}, {"notes", {"other"}}}}), 3);
  ASSERT_TRUE(live.check().has_value());
  EXPECT_EQ(live.notesSince("0.0.0"), (std::vector<qb::LiveUIRelease>{{"1.0.0", {"kept"}}}));
  EXPECT_FALSE(fs::exists(dir / "2.0.0"));
}

TEST_F(Fetch, NothingWithoutAServer) {
  options.base = "";
  auto& live = make();
  publish("1.1.0", webClient("x"));
  auto got = live.check();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "");
  // An empty base ends the check before any request, and the result is an empty version rather
  // than an error.
  EXPECT_EQ(site.hitsOf("/ui-manifest.json"), 0);

  // A server switch points the next check at the new server.
  live.setBase(server.url());
  got = live.check();
  ASSERT_TRUE(got.has_value()) << got.error().message;
  EXPECT_EQ(*got, "1.1.0");
}

// A check holds the fetch lock while it runs; the event comes after the lock is released.
TEST_F(Fetch, ChecksHoldTheFetchLockAndEmitAfterIt) {
  struct LockProbe final : qb::Events {
    qb::LiveUI* ui = nullptr;
    std::atomic<int> emitted{0}, lockFree{0};
    std::mutex mu;
    std::condition_variable cv;
    void emit(const std::string&, const nlohmann::json&) override {
      // try_lock succeeds only when nobody holds the fetch lock, so lockFree matches emitted only
      // if the check let go of it first.
      if (ui->fetchMu().try_lock()) {
        ++lockFree;
        ui->fetchMu().unlock();
      }
      // The count changes under mu so that the waiting test cannot miss the wake-up between
      // testing its condition and going to sleep.
      std::lock_guard lock(mu);
      ++emitted;
      cv.notify_all();
    }
    void on(const std::string&, Handler) override {}
  } probe;
  Gate gate;
  publish("1.1.0", webClient("x"));
  setHook([&](const httplib::Request& q, httplib::Response&) {
    if (q.path == "/index.html") gate.wait();
    return false;
  });
  // Built by hand because make would attach the fixture's events instead of the probe.
  ui = std::make_shared<qb::LiveUI>(options);
  probe.ui = ui.get();
  ui->attach(log, probe, [] {});
  ui->checkInBackground();
  // Waits until the request for index.html is being held. Without this the lock could be tried
  // before the background check had taken it.
  gate.waitEntered();
  EXPECT_FALSE(ui->fetchMu().try_lock());  // the install is under way
  gate.open();
  {
    std::unique_lock lock(probe.mu);
    ASSERT_TRUE(probe.cv.wait_for(lock, std::chrono::seconds(30), [&] { return probe.emitted > 0; }));
  }
  // Also needed because probe is a local while ui belongs to the fixture: the live UI must be gone
  // before its event sink is.
  ui.reset();  // joins the background check
  EXPECT_EQ(lt::readText(dir / "current"), "1.1.0");
  EXPECT_EQ(probe.emitted.load(), 1);
  EXPECT_EQ(probe.lockFree.load(), 1);
}

TEST_F(Fetch, TheScheduleRunsInAReleaseBuildOnly) {
  publish("1.1.0", webClient("x"));
  // With no delay the first check comes without the manual clock being moved.
  options.firstCheck = std::chrono::milliseconds(0);
  make();  // a development build
  EXPECT_EQ(log.lines(), std::vector<std::string>{"INFO liveui: fetch off in a dev build"});
  // Reset first, so that no background work is left that could still send a request after the
  // count is read.
  ui.reset();
  EXPECT_EQ(site.hitsOf("/ui-manifest.json"), 0);

  options.shellVersion = "1.0.0";
  make();
  ASSERT_TRUE(events.waitFor(1));
  EXPECT_EQ(events.events()[0].second["version"], "1.1.0");
  ui.reset();  // stops the schedule before its next round

  // In a development build a check still runs when asked for.
  options.shellVersion = "0.0.0-dev";
  // Published after the scheduled instance is gone, so only the explicit Check can install 1.2.0.
  publish("1.2.0", webClient("y"));
  make();
  qb::LiveUIService service(ui);
  auto checked = service.Check();
  ASSERT_TRUE(checked.has_value()) << checked.error().message;
  EXPECT_EQ(checked->version, "1.2.0");
  EXPECT_TRUE(checked->ready);
  // The one event is from the scheduled install of 1.1.0 above.
  EXPECT_EQ(events.events().size(), 1u);  // Check emits nothing
}

TEST(LiveUIOff, CheckIsNotAvailable) {
  // With nothing to serve from, both parts are still created: the ui reports itself off, Check
  // returns an error and the data folder is an empty path.
  auto parts = qb::newLiveUIService(nullptr, {});
  ASSERT_TRUE(parts.ui->off());
  auto checked = parts.service->Check();
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().message, "live UI is not available");
  EXPECT_EQ(parts.service->Status().source, "embedded");
  EXPECT_EQ(parts.ui->dataDir(), fs::path());
}

}  // namespace
