#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <random>
#include <string>

#include "base/files.hpp"
#include "bridge/registry.hpp"
#include "net/testing/loopback_server.hpp"
#include "server/address.hpp"
#include "server/probe.hpp"
#include "server/server_file.hpp"
#include "server/server_service.hpp"
#include "tests/temp_dir.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qb::net::testing::Gate;
using qb::net::testing::LoopbackServer;

namespace {

const std::string kInvalid(qb::kInvalidAddressMessage);
const std::string kHttps(qb::kNeedsHttpsMessage);
const std::string kNoServer(qb::kNoServerMessage);

using qbtest::TempDir;

std::string read(const fs::path& p) {
  auto t = qb::readWholeFile(p);
  return t ? *t : "<missing>";
}

void touch(const fs::path& p, const std::string& content = "1.2.3") {
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(qb::writeFileAtomic(p, content));
}

unsigned modeOf(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// A port with nothing listening on it.
int closedPort() {
  LoopbackServer gone;
  return gone.port();
}

// An /api/v1/instance that answers what the test sets, optionally after a chain of same-host redirects.
class InstanceServer {
 public:
  InstanceServer() {
    srv_.http().Get("/api/v1/instance", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mu_);
      if (redirects_ > 0) return redirect(res, 1);
      answer(res);
    });
    srv_.http().Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu_);
      int n = std::stoi(req.matches[1]);
      if (n < redirects_) return redirect(res, n + 1);
      answer(res);
    });
    srv_.start();
  }

  void set(int status, std::string body, int redirects = 0, std::string redirectBase = "") {
    std::lock_guard lock(mu_);
    status_ = status;
    body_ = std::move(body);
    redirects_ = redirects;
    redirectBase_ = std::move(redirectBase);
  }
  std::string origin() const { return srv_.url(); }
  LoopbackServer& loopback() { return srv_; }

 private:
  void redirect(httplib::Response& res, int n) {
    res.status = 302;
    res.set_header("Location", redirectBase_ + "/hop/" + std::to_string(n));
  }
  void answer(httplib::Response& res) {
    res.status = status_;
    res.set_content(body_, "application/json");
  }

  LoopbackServer srv_;
  std::mutex mu_;
  int status_ = 200;
  std::string body_;
  int redirects_ = 0;
  std::string redirectBase_;
};

// The live UI manager as the server switch sees it.
class FakeLiveUI final : public qb::LiveUILink {
 public:
  fs::path dir;
  std::string base = "unchanged";
  int checks = 0;
  bool setBaseUnderFetchLock = false;

  fs::path dataDir() const override { return dir; }
  std::unique_lock<std::mutex> lockFetch() override { return std::unique_lock(fetchMu); }
  std::unique_lock<std::mutex> lockStore() override { return std::unique_lock(storeMu); }
  void setBase(const std::string& origin) override {
    // Another thread cannot take the fetch lock now if Set holds it.
    setBaseUnderFetchLock = !std::async(std::launch::async, [this] {
                               bool got = fetchMu.try_lock();
                               if (got) fetchMu.unlock();
                               return got;
                             }).get();
    base = origin;
  }
  void checkInBackground() override { ++checks; }

  std::mutex fetchMu;
  std::mutex storeMu;
};

}  // namespace

TEST(ServerAddress, NormalizesWhatPeopleType) {
  struct Row {
    std::string in;
    std::string want;  // the origin, or the error text
  };
  const Row rows[] = {
      {"  HTTPS://Quill.Example.COM:8443/some/path?tab=1#top \t", "https://Quill.Example.COM:8443"},
      {"https://example.com/", "https://example.com"},
      {"https://example.com:443", "https://example.com:443"},
      {"https://example.com:", "https://example.com"},
      {"https://user:secret@example.com/x", "https://example.com"},
      {"\u00a0https://example.com\u2003", "https://example.com"},
      {"https://[2001:db8::1]:8443/x", "https://[2001:db8::1]:8443"},
      {"https://%C3%A9cole.example", "https://\u00e9cole.example"},
      {"http://localhost:3000", "http://localhost:3000"},
      {"http://LocalHost:3000/", "http://LocalHost:3000"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.10.0.3", "http://127.10.0.3"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"http://192.168.1.5", kHttps},
      {"http://example.com", kHttps},
      {"http://[::2]:8080", kHttps},
      {"ftp://host", kHttps},
      {"HTTPX://example.com", kHttps},
      {"//example.com", kHttps},
      {"https://:443", kInvalid},
      {"https://", kInvalid},
      {"https:///path", kInvalid},
      {"", kInvalid},
      {"   ", kInvalid},
      {"example.com", kInvalid},
      {"localhost:3000", kInvalid},
      {"127.0.0.1:8080", kInvalid},
      {"mailto:someone@example.com", kInvalid},
      {"https://exa mple.com", kInvalid},
      {"https://example.com:99999", kInvalid},
      {"https://example.com:80a", kInvalid},
      {"https://a:b:c", kInvalid},
      {"https://[::1", kInvalid},
      {"https://[not-ip]:443", kInvalid},
      {"https://%41.example", kInvalid},
      {"https://example.com/%zz", kInvalid},
      {"https://exam\nple.com", kInvalid},
      {"https://ex<b>.com", kInvalid},
      {"https://quill\u202f.example", kInvalid},
      {":https://example.com", kInvalid},
  };
  for (const auto& row : rows) {
    auto got = qb::normalizeServer(row.in);
    std::string text = got ? *got : got.error().message;
    EXPECT_EQ(text, row.want) << "input: [" << row.in << "]";
    if (got) {
      // An origin normalises to itself.
      auto again = qb::normalizeServer(*got);
      ASSERT_TRUE(again) << *got;
      EXPECT_EQ(*again, *got);
    }
  }
}

TEST(ServerAddress, LoopbackHostsAndOrigins) {
  for (const char* host :
       {"localhost", "LOCALHOST", "127.0.0.1", "127.255.255.254", "::1", "0:0:0:0:0:0:0:1", "::ffff:127.0.0.1"})
    EXPECT_TRUE(qb::isLoopbackHost(host)) << host;
  for (const char* host : {"", "localhost.", "localhost.example", "128.0.0.1", "192.168.1.5", "::", "::2", "[::1]",
                           "127.0.0.1:80", "0177.0.0.1", "example.com"})
    EXPECT_FALSE(qb::isLoopbackHost(host)) << host;

  EXPECT_EQ(qb::originOf("https://qb.example.com/api/v1"), "https://qb.example.com");
  EXPECT_EQ(qb::originOf("HTTP://Host:8080/api/v1?x#y"), "http://Host:8080");
  EXPECT_EQ(qb::originOf("qb.example.com/api/v1"), "");
  EXPECT_EQ(qb::originOf("//qb.example.com/api/v1"), "");
  EXPECT_EQ(qb::originOf(""), "");
}

TEST(ServerFile, SavesOneCompactLineOwnerOnly) {
  TempDir tmp;
  ::umask(022);
  auto ui = tmp.path / "fresh" / "Quillbank" / "ui";  // nothing of it exists yet
  ASSERT_TRUE(qb::saveServer(ui, "https://qb.example.com:8443"));
  auto file = tmp.path / "fresh" / "Quillbank" / "server.json";
  EXPECT_EQ(qb::serverFile(ui), file);
  EXPECT_EQ(read(file), R"({"url":"https://qb.example.com:8443"})");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(file.parent_path()), 0755u);
  EXPECT_FALSE(fs::exists(ui)) << "the UI data folder is the live UI's to create";
  EXPECT_EQ(qb::loadServer(ui), "https://qb.example.com:8443");
  EXPECT_EQ(qb::loadServer(tmp.path / "fresh" / "Quillbank" / "ui/"), "https://qb.example.com:8443");

  // Replacing keeps one file and no temporary files behind.
  ASSERT_TRUE(qb::saveServer(ui, "https://other.example"));
  EXPECT_EQ(qb::loadServer(ui), "https://other.example");
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ServerFile, ReadsOnlyAJsonObjectsUrl) {
  TempDir tmp;
  auto ui = tmp.path / "Quillbank" / "ui";
  auto file = tmp.path / "Quillbank" / "server.json";
  struct Row {
    std::string content;
    std::string want;
  };
  const Row rows[] = {
      {R"({"url":"https://a.example"})", "https://a.example"},
      {"{\"theme\":\"dark\",\"url\":\"https://a.example\"}\n", "https://a.example"},
      {R"({"URL":"https://a.example"})", "https://a.example"},
      {R"({"theme":"dark"})", ""},
      {R"({"url":42})", ""},
      {R"(["https://a.example"])", ""},
      {R"({"url":"https://a.exa)", ""},
      {"", ""},
  };
  for (const auto& row : rows) {
    touch(file, row.content);
    touch(ui / "current");  // an existing but unreadable choice is not migrated over
    EXPECT_EQ(qb::loadServer(ui, "https://default.example/api/v1"), row.want) << row.content;
    EXPECT_EQ(read(file), row.content);
  }
}

TEST(ServerFile, MigratesOnlyAnInstallThatPredatesTheServerChoice) {
  const std::string base = "HTTPS://Default.Example:444/api/v1";
  {  // fresh installation: no server, nothing written
    TempDir tmp;
    auto ui = tmp.path / "Quillbank" / "ui";
    EXPECT_EQ(qb::loadServer(ui, base), "");
    EXPECT_FALSE(fs::exists(qb::serverFile(ui)));
  }
  {  // a web-client copy was installed: the built-in server becomes the choice and is written down
    TempDir tmp;
    auto ui = tmp.path / "Quillbank" / "ui";
    touch(ui / "current");
    EXPECT_EQ(qb::loadServer(ui, base), "https://Default.Example:444");
    EXPECT_EQ(read(qb::serverFile(ui)), R"({"url":"https://Default.Example:444"})");
    // From now on the file decides.
    ASSERT_TRUE(qb::saveServer(ui, "https://chosen.example"));
    EXPECT_EQ(qb::loadServer(ui, base), "https://chosen.example");
  }
  {  // a build without a default server has nothing to migrate to
    TempDir tmp;
    auto ui = tmp.path / "Quillbank" / "ui";
    touch(ui / "current");
    EXPECT_EQ(qb::loadServer(ui, ""), "");
    EXPECT_FALSE(fs::exists(qb::serverFile(ui)));
  }
}

TEST(ServerFile, FailedSaveLeavesTheOldFile) {
  TempDir tmp;
  auto ui = tmp.path / "Quillbank" / "ui";
  ASSERT_TRUE(qb::saveServer(ui, "https://old.example"));
  for (const char* step : {"write", "fsync", "rename"}) {
    qb::setWriteFaultForTesting([step](std::string_view s) { return s == step; });
    auto st = qb::saveServer(ui, "https://new.example");
    qb::setWriteFaultForTesting(nullptr);
    EXPECT_FALSE(st) << step;
    EXPECT_EQ(read(qb::serverFile(ui)), R"({"url":"https://old.example"})") << step;
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(ui.parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << "temporary file left after a failed " << step;
  }
}

TEST(ServerProbe, AcceptsOnlyAQuillbankAnswer) {
  InstanceServer srv;
  const std::string pad(2 << 20, ' ');
  struct Row {
    int status;
    std::string body;
    bool accepted;
  };
  const Row rows[] = {
      {200, R"({"product":"quillbank","version":"1.4.0"})", true},
      {200, R"({"data":{"product":"quillbank"}})", true},
      {200, R"({"Data":{"PRODUCT":"quillbank"}})", true},
      {200, R"({"product":"other","data":{"product":"quillbank"}})", true},
      {200, R"({"product":"quillbank","data":{"product":"other"}})", true},
      {200, R"({"product":"quillbank"}   trailing text is not read)", true},
      {200, R"({"product":"Quillbank"})", false},
      {200, R"({"product":"quillbank "})", false},
      {200, R"({"data":{"product":"Quillbank"}})", false},
      {200, R"({"name":"quillbank"})", false},
      {200, R"({})", false},
      {200, R"({"product":7})", false},
      {200, R"({"product":"quillbank","data":"x"})", false},
      {200, R"(["quillbank"])", false},
      {200, "<html>quillbank</html>", false},
      {200, "", false},
      {200, "{\"pad\":\"" + pad + "\",\"product\":\"quillbank\"}", false},  // 2 MiB: cut at 1 MiB
      {404, R"({"product":"quillbank"})", false},
      {500, R"({"product":"quillbank"})", false},
      {201, R"({"product":"quillbank"})", false},
  };
  for (const auto& row : rows) {
    srv.set(row.status, row.body);
    std::string why;
    auto st = qb::probeServer(std::chrono::steady_clock::now() + 10s, srv.origin(), &why);
    EXPECT_EQ(st.has_value(), row.accepted) << row.status << " " << row.body.substr(0, 80) << " / " << why;
    if (!st) {
      EXPECT_EQ(st.error().message, kNoServer);
    }
  }
}

TEST(ServerProbe, FollowsOnlyFewSameHostRedirects) {
  InstanceServer srv;
  const std::string good = R"({"product":"quillbank"})";
  const std::string sameHost = srv.origin();
  const std::string otherHost = srv.loopback().localhostUrl();  // same server, another host name
  struct Row {
    int redirects;
    std::string base;  // where the Location points; empty: relative
    bool accepted;
    std::string reason;
  };
  const Row rows[] = {
      {1, "", true, ""},
      {1, sameHost, true, ""},
      {4, "", true, ""},
      {5, "", false, "too many redirects"},
      {1, otherHost, false, "redirect to another host"},
  };
  for (const auto& row : rows) {
    srv.set(200, good, row.redirects, row.base);
    std::string why;
    auto st = qb::probeServer(std::chrono::steady_clock::now() + 10s, srv.origin(), &why);
    EXPECT_EQ(st.has_value(), row.accepted) << row.redirects << " " << row.base << " / " << why;
    if (!row.reason.empty()) {
      EXPECT_TRUE(why.ends_with(row.reason)) << why;
    }
  }
}

TEST(ServerProbe, NoAnswerOrTooSlow) {
  std::string why;
  auto closed = "http://127.0.0.1:" + std::to_string(closedPort());
  auto st = qb::probeServer(std::chrono::steady_clock::now() + 10s, closed, &why);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, kNoServer);

  LoopbackServer srv;
  Gate gate;
  srv.http().Get("/api/v1/instance", [&](const httplib::Request&, httplib::Response& res) {
    gate.wait();
    res.set_content(R"({"product":"quillbank"})", "application/json");
  });
  srv.start();
  st = qb::probeServer(std::chrono::steady_clock::now() + 200ms, srv.url(), &why);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, kNoServer);
  EXPECT_TRUE(why.ends_with("deadline exceeded")) << why;

  // The client's own time-out holds under a later deadline.
  st =
      qb::probeServer(std::chrono::steady_clock::now() + 10s, srv.url(), &why, qb::ProbeLimits{.clientTimeout = 200ms});
  ASSERT_FALSE(st);
  EXPECT_TRUE(why.ends_with("deadline exceeded")) << why;
  gate.open();
}

class ServerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.dir = tmp.path / "Quillbank" / "ui";
    touch(ui.dir / "current", "2.0.0");
    touch(ui.dir / "previous", "1.9.0");
    ASSERT_TRUE(qb::saveServer(ui.dir, "https://old.example"));
    instance.set(200, R"({"data":{"product":"quillbank"}})");
  }
  void TearDown() override { qb::setWriteFaultForTesting(nullptr); }

  void expectUnchanged() {
    EXPECT_EQ(read(qb::serverFile(ui.dir)), R"({"url":"https://old.example"})");
    EXPECT_TRUE(fs::exists(ui.dir / "current"));
    EXPECT_TRUE(fs::exists(ui.dir / "previous"));
    EXPECT_EQ(ui.base, "unchanged");
    EXPECT_EQ(ui.checks, 0);
  }

  TempDir tmp;
  FakeLiveUI ui;
  InstanceServer instance;
};

TEST_F(ServerServiceTest, SetSwitchesToACheckedServer) {
  qb::ServerService service(ui);
  EXPECT_EQ(service.Get(), "https://old.example");

  auto typed = "  " + instance.origin() + "/some/page?x=1 ";
  ASSERT_TRUE(service.Set(typed));
  EXPECT_EQ(read(qb::serverFile(ui.dir)), R"({"url":")" + instance.origin() + R"("})");
  EXPECT_FALSE(fs::exists(ui.dir / "current"));
  EXPECT_FALSE(fs::exists(ui.dir / "previous"));
  EXPECT_EQ(ui.base, instance.origin());
  EXPECT_TRUE(ui.setBaseUnderFetchLock);
  EXPECT_EQ(ui.checks, 1);
  EXPECT_EQ(service.Get(), instance.origin());
  ASSERT_TRUE(ui.fetchMu.try_lock()) << "the fetch lock is released";
  ui.fetchMu.unlock();
}

TEST_F(ServerServiceTest, FailedSetChangesNothing) {
  auto closed = "http://127.0.0.1:" + std::to_string(closedPort());
  struct Row {
    std::string address;
    std::string want;
  };
  const Row rows[] = {
      {"not an address", kInvalid},
      {"https://:443", kInvalid},
      {"http://192.168.1.5", kHttps},
      {"ftp://" + instance.origin().substr(7), kHttps},
      {closed, kNoServer},
  };
  qb::ServerService service(ui);
  for (const auto& row : rows) {
    auto st = service.Set(row.address);
    ASSERT_FALSE(st) << row.address;
    EXPECT_EQ(st.error().message, row.want) << row.address;
  }
  instance.set(200, R"({"product":"Quillbank"})");
  auto st = service.Set(instance.origin());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, kNoServer);
  expectUnchanged();

  instance.set(200, R"({"product":"quillbank"})");
  qb::setWriteFaultForTesting([](std::string_view step) { return step == "rename"; });
  st = service.Set(instance.origin());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, std::string(qb::kNotSavedMessage));
  expectUnchanged();
  ASSERT_TRUE(ui.fetchMu.try_lock()) << "the fetch lock is released after a failed save";
  ui.fetchMu.unlock();
}

TEST_F(ServerServiceTest, NoCrashPointServesTheOldServersCopyToTheNewServer) {
  // The moment server.json is replaced (its rename) is the last point a crash could hit: by then the
  // old server's copies must no longer be chosen, and the store lock keeps a rollback out meanwhile.
  bool pointersLeft = true, storeFree = true;
  qb::setWriteFaultForTesting([&](std::string_view step) {
    if (step == "rename") {
      pointersLeft = fs::exists(ui.dir / "current") || fs::exists(ui.dir / "previous");
      storeFree = std::async(std::launch::async, [this] {
                    bool got = ui.storeMu.try_lock();
                    if (got) ui.storeMu.unlock();
                    return got;
                  }).get();
    }
    return false;
  });
  qb::ServerService service(ui);
  ASSERT_TRUE(service.Set(instance.origin()));
  EXPECT_FALSE(pointersLeft);
  EXPECT_FALSE(storeFree);
  EXPECT_EQ(service.Get(), instance.origin());
  ASSERT_TRUE(ui.storeMu.try_lock()) << "the store lock is released";
  ui.storeMu.unlock();
}

TEST_F(ServerServiceTest, WithoutADataFolder) {
  ui.dir.clear();
  qb::ServerService service(ui, [] { return fs::path(); });
  EXPECT_EQ(service.Get(), "");
  auto st = service.Set(instance.origin());
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().message, std::string(qb::kNoDataFolderMessage));
  EXPECT_EQ(ui.base, "unchanged");
}

TEST_F(ServerServiceTest, LiveUIOffUsesTheComputedFolderAndStartsNoCheck) {
  auto folder = ui.dir;
  ui.dir.clear();
  qb::ServerService service(ui, [folder] { return folder; });
  EXPECT_EQ(service.Get(), "https://old.example");
  ASSERT_TRUE(service.Set(instance.origin()));
  EXPECT_EQ(qb::loadServer(folder), instance.origin());
  EXPECT_FALSE(fs::exists(folder / "current"));
  EXPECT_EQ(ui.base, instance.origin());
  EXPECT_EQ(ui.checks, 0);
}

TEST_F(ServerServiceTest, BoundMethods) {
  qb::ServerService service(ui);
  qb::ServiceRegistry registry;
  qb::registerServerService(registry, service);

  auto got = registry.call("ServerService", "Get", nlohmann::json::array());
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, "https://old.example");

  auto refused = registry.call("ServerService", "Set", nlohmann::json::array({"http://192.168.1.5"}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kHttps);
  EXPECT_FALSE(registry.call("ServerService", "Set", nlohmann::json::array({42})));

  auto set = registry.call("ServerService", "Set", nlohmann::json::array({instance.origin()}));
  ASSERT_TRUE(set) << set.error().message;
  EXPECT_TRUE(set->is_null());
  EXPECT_EQ(*registry.call("ServerService", "Get", nlohmann::json::array()), instance.origin());
}
