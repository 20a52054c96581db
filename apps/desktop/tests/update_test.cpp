/*
 * Runs the desktop updater against a feed on loopback, with a temporary folder holding a small
 * shell script as the installed app. The end-to-end tests pack a newer app folder, describe and
 * sign it in a feed entry, set the feed's answer, and then ask the service to check or install;
 * later assertions compare the folder on disk, the recorded events, the log lines and the request
 * counts. The restart is replaced by a recorder, so the test process survives a successful
 * install. The server, event and log recorders are used from more than one thread, so each guards
 * its data with its own mutex. A final test feeds release documents straight to the parser,
 * without server or service.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "internal/updatesign/ed25519ph.hpp"
#include "net/testing/loopback_server.hpp"
#include "platform/base64.hpp"
#include "tests/temp_dir.hpp"
#include "update/feed.hpp"
#include "update/process.hpp"
#include "update/testing/keys.hpp"
#include "update/update_service.hpp"

namespace fs = std::filesystem;
using json = nlohmann::json;
using qb::net::testing::Gate;
using qb::net::testing::LoopbackServer;
namespace t = qb::update::testing;

namespace {

// The path the service has to arrive at from the feedBase "/api/v1" and the arch "amd64" set in
// Harness::config().
constexpr const char* kFeedPath = "/api/v1/desktop/updates/linux/amd64";

using qbtest::TempDir;

void writeFile(const fs::path& p, std::string_view data, fs::perms perms = fs::perms(0644)) {
  // The parent folders have to exist first, because an ofstream does not create them and would
  // fail without a message.
  fs::create_directories(p.parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
  // script still open for writing could not be executed on Linux.
  std::ofstream(p, std::ios::binary) << data;
  fs::permissions(p, perms);
}

// An app folder as a package unpacks it: the program answering --version, the install marker, a data file.
void makeAppFolder(const fs::path& dir, const std::string& version) {
  // The script ignores its arguments and always prints its version, which is enough to answer
  // --version. It needs the execute bits, since both the service and the tests run it as a
  // program.
  writeFile(dir / "quillbank", "#!/bin/sh\necho " + version + "\n", fs::perms(0755));
  writeFile(dir / qb::update::kInstallMarker, "");
  writeFile(dir / "share" / "notes.txt", "built as " + version + "\n");
}

// Packs the contents of dir, not dir itself: -C with "." puts the program at the top level of the
// archive. The output has to lie outside dir, or tar would meet its own archive while reading. A
// failing tar throws, which ends the test at its cause instead of at a later assertion.
std::string tarGz(const fs::path& dir, const fs::path& out) {
  auto r = qb::update::runCaptured({"tar", "-czf", out.string(), "-C", dir.string(), "."}, std::chrono::seconds(30));
  if (!r || r->exitStatus != 0) throw std::runtime_error("tar failed");
  return *qb::readWholeFile(out);
}

// A tar archive written entry by entry, for packages no honest tool would make.
class TarWriter {
 public:
  // Appends one entry: a 512-byte ustar header, then the data padded to whole blocks. Names are
  // written exactly as given, "../" and leading slashes included. The types used here are '0' for
  // a file, '2' for a symbolic link whose target is in link, and '6' for a fifo. Names and link
  // targets longer than 100 bytes are cut.
  void add(const std::string& name, char type, std::string_view data = "", const std::string& link = "",
           unsigned mode = 0644) {
    std::string h(512, '\0');
    // Overwrites part of the header without changing its length, because the same number of bytes
    // is taken out and put in. A value shorter than its field leaves the zero bytes behind it,
    // which end the string.
    auto put = [&](std::size_t at, std::size_t len, const std::string& v) {
      h.replace(at, std::min(len, v.size()), v.substr(0, len));
    };
    // Writes width - 1 octal digits with leading zeros, which leaves the last byte of the field
    // zero. Mode 0644 with width 8 becomes "0000644", and a size of 21 with width 12 becomes
    // "00000000025".
    auto octal = [](std::size_t v, int width) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%0*lo", width - 1, static_cast<unsigned long>(v));
      return std::string(buf);
    };
    put(0, 100, name);
    put(100, 8, octal(mode, 8));
    put(108, 8, octal(0, 8));
    put(116, 8, octal(0, 8));
    put(124, 12, octal(data.size(), 12));
    put(136, 12, octal(0, 12));
    h[156] = type;
    put(157, 100, link);
    // The explicit length keeps the zero byte that belongs to the ustar magic; the literal alone
    // would end before it.
    put(257, 6, std::string("ustar\0", 6));
    put(263, 2, "00");
    // The checksum is taken over the whole header with its own field read as eight blanks, so it
    // has to come after every other field is filled in.
    std::fill(h.begin() + 148, h.begin() + 156, ' ');
    unsigned sum = 0;
    // Going through unsigned char makes bytes above 127 count as positive values, as the format
    // asks.
    for (unsigned char c : h) sum += c;
    // Six digits and a zero byte cover seven of the eight positions; the last one keeps its blank
    // from the fill above.
    put(148, 8, octal(sum, 7) + std::string(1, '\0'));
    bytes_ += h;
    bytes_ += data;
    // The outer remainder turns a full block of padding into none: 21 bytes of data get 491 zeros,
    // while 0 or 512 bytes get none.
    bytes_.append((512 - data.size() % 512) % 512, '\0');
  }
  // Returns the finished archive, compressed. The two zero blocks that end a tar file go only into
  // the written file, not into bytes_, so entries could still be added afterwards.
  std::string gz(const fs::path& at) {
    writeFile(at, bytes_ + std::string(1024, '\0'));
    // gzip replaces the file with one named at + ".gz". -n leaves the name and time out of the
    // header, and -f overwrites an earlier result without asking.
    auto r = qb::update::runCaptured({"gzip", "-nf", at.string()}, std::chrono::seconds(30));
    if (!r || r->exitStatus != 0) throw std::runtime_error("gzip failed");
    return *qb::readWholeFile(at.string() + ".gz");
  }

 private:
  std::string bytes_;
};

// Everything about a folder that an update could change.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    // lstat describes a link itself instead of its target. The mode holds both the file type and
    // the permission bits, so a lost execute bit shows up as a difference even when the content is
    // the same.
    struct stat st{};
    ::lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + ":";
    // Links have to be tested first, because is_regular_file() follows them and would record the
    // target's content instead of the link.
    if (e.is_symlink())
      what += "link:" + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      what += *qb::readWholeFile(e.path());
    out[fs::relative(e.path(), root).string()] = what;
  }
  return out;
}

std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, and callers compare the whole list or pick entries by
  // position.
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps the events in the order they were emitted. Readers get a copy, so a background check can
// go on emitting while a test looks through the list.
class RecordingEvents final : public qb::Events {
 public:
  void emit(const std::string& name, const json& data) override {
    std::lock_guard lock(mu_);
    events_.emplace_back(name, data);
  }
  // Nothing in these tests sends events back, so handlers are dropped.
  void on(const std::string&, Handler) override {}
  std::vector<std::pair<std::string, json>> all() const {
    std::lock_guard lock(mu_);
    return events_;
  }
  // Works on the copy from all() and does not lock mu_ itself; taking the mutex here and again in
  // all() would deadlock. Only neighbours with the same name are merged, so an event that comes
  // back after a different one is listed again.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& [n, d] : all())
      if (out.empty() || out.back() != n) out.push_back(n);  // progress events collapse into one
    return out;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, json>> events_;
};

// Stores each line as formatLogLine() renders it, so tests can match level, message and fields as
// one text.
class WaitingLogger final : public qb::Logger {
 public:
  void log(qb::LogLevel level, std::string_view message, const qb::LogFields& fields) override {
    std::lock_guard lock(mu_);
    lines_.push_back(qb::formatLogLine(level, message, fields));
    cv_.notify_all();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mu_);
    return lines_;
  }
  bool has(std::string_view prefix) const {
    for (auto& l : lines())
      if (l.starts_with(prefix)) return true;
    return false;
  }
  // Blocks until a line with this prefix exists, without a time limit. The condition is tested
  // before sleeping, so a line logged earlier returns at once. It reads lines_ directly because
  // has() would try to lock mu_ a second time.
  void waitFor(std::string_view prefix) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] {
      for (auto& l : lines_)
        if (l.starts_with(prefix)) return true;
      return false;
    });
  }

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
};

// A feed on loopback that answers like the devserver: the release at the feed address, the package files
// beside it, so that relative artifact addresses work.
struct FeedServer {
  LoopbackServer srv;
  std::mutex mu;
  // Until answer() is called the feed reports that there is no release.
  int feedStatus = 204;
  std::string feedBody;
  // Package bytes by the last segment of their address; a name not in here is answered with 404.
  std::map<std::string, std::string> files;
  int feedHits = 0, fileHits = 0;
  std::vector<std::string> feedQueries, feedAccepts;
  // When set, package requests stop at this gate, which holds an install in its download for as
  // long as a test needs. The gate belongs to the test and has to outlive those requests.
  Gate* downloadGate = nullptr;

  // The exact feed route is registered first because the package pattern below also matches
  // ".../linux/amd64", and the server takes the first route that fits. It starts listening only
  // once both are in place.
  FeedServer() {
    srv.http().Get(kFeedPath, [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mu);
      ++feedHits;
      feedQueries.push_back(req.get_param_value("version"));
      feedAccepts.push_back(req.get_header_value("Accept"));
      res.status = feedStatus;
      if (!feedBody.empty()) res.set_content(feedBody, "application/json");
    });
    srv.http().Get(R"(/api/v1/desktop/updates/linux/([^/]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                     Gate* gate = nullptr;
                     std::string body;
                     bool found = false;
                     {
                       // The body is copied and the lock released before waiting at the gate.
                       // Waiting with mu held would block hits() and a feed request for as long as
                       // the download is stopped.
                       std::lock_guard lock(mu);
                       ++fileHits;
                       gate = downloadGate;
                       if (auto it = files.find(req.matches[1]); it != files.end()) body = it->second, found = true;
                     }
                     if (gate) gate->wait();
                     if (!found) {
                       res.status = 404;
                       return;
                     }
                     res.set_content(body, "application/octet-stream");
                   });
    srv.start();
  }
  // Sets status and body under one lock, so a request can't see the new status with the old body.
  void answer(int status, std::string body = "") {
    std::lock_guard lock(mu);
    feedStatus = status;
    feedBody = std::move(body);
  }
  int hits() {
    std::lock_guard lock(mu);
    return feedHits;
  }
  int downloads() {
    std::lock_guard lock(mu);
    return fileHits;
  }
};

// What the service asked to be started in place of the running process. Harness::config() hands
// shared ownership to the callback, so the record lives as long as either side uses it.
struct Exec {
  std::mutex mu;
  std::string path;
  std::vector<std::string> argv;
  int calls = 0;
};

// One installed app (version 1.0.0 unless told), a feed, a key pair, and the service under test.
struct Harness {
  // Members are initialised in this order: apps needs tmp, and install needs apps.
  TempDir tmp;
  fs::path apps = tmp.path / "apps";
  fs::path install = apps / "quillbank-app";
  t::Ed25519Pair key;
  FeedServer feed;
  RecordingEvents events;
  WaitingLogger log;
  std::shared_ptr<Exec> exec = std::make_shared<Exec>();
  // Declared last so that it is destroyed first, while the feed, events and log it was given still
  // exist.
  std::unique_ptr<qb::UpdateService> service;

  explicit Harness(const std::string& installedVersion = "1.0.0") { makeAppFolder(install, installedVersion); }

  // The public key comes from the same pair that artifact() signs with, so a package is accepted
  // unless a case changes something.
  qb::UpdateConfig config(const std::string& version) {
    qb::UpdateConfig c;
    c.version = version;
    c.feedBase = feed.srv.url("/api/v1");
    c.publicKeyPem = key.pem();
    c.arch = "amd64";
    c.location = qb::update::InstallLocation{install, "quillbank"};
    // An hour keeps the background check out of the way, so request counts and events come only
    // from calls a test makes.
    c.firstCheck = std::chrono::hours(1);
    auto rec = exec;
    c.exec = [rec](const std::string& path, const std::vector<std::string>& argv) -> qb::Status {
      std::lock_guard lock(rec->mu);
      rec->path = path;
      rec->argv = argv;
      ++rec->calls;
      // Counts a successful start and returns, where the real call would not come back. Tests read
      // calls to tell whether a restart was asked for, and how often.
      return {};
    };
    return c;
  }

  qb::UpdateService& start(const std::string& version = "1.0.0") {
    service = std::make_unique<qb::UpdateService>(config(version));
    service->start(log, events);
    return *service;
  }

  // A signed package of an app folder that reports version, published beside the feed.
  std::string package(const std::string& version, const std::string& name) {
    // Source folder and archive lie beside apps, not in it, so leftovers() does not see them. The
    // package name is part of the folder name, which keeps two packages of one test apart.
    fs::path src = tmp.path / ("src-" + name);
    makeAppFolder(src, version);
    std::string bytes = tarGz(src, tmp.path / name);
    publish(name, bytes);
    return bytes;
  }
  // Replaces a file already published under the name, which lets a case swap the bytes after the
  // feed entry was signed.
  void publish(const std::string& name, std::string bytes) {
    std::lock_guard lock(feed.mu);
    feed.files[name] = std::move(bytes);
  }

  // A feed entry for bytes, signed with this harness's key over the sha256 digest.
  json artifact(const std::string& name, const std::string& bytes) {
    std::string digest = t::digestOf("sha256", bytes);
    // The bare name is resolved against the feed address: "p.tar.gz" next to ".../linux/amd64"
    // becomes ".../linux/p.tar.gz", which the package route serves.
    return json{{"url", name},
                {"platform", "linux"},
                {"arch", "amd64"},
                {"size", bytes.size()},
                {"digestAlgo", "sha256"},
                {"digest", qb::base64Encode(digest)},
                {"signatureAlgo", "ed25519"},
                {"signature", qb::base64Encode(key.sign(digest))}};
  }
  // Puts exactly one artifact into the list, so cases can reach it as artifacts[0]. The explicit
  // json::array keeps a single object from being taken for the list itself.
  static json release(const std::string& version, json artifact) {
    return json{{"schemaVersion", 1},
                {"version", version},
                {"name", "Quillbank " + version},
                {"notes", "- Faster boards"},
                {"publishedAt", "2025-03-01T10:00:00Z"},
                {"artifacts", json::array({std::move(artifact)})}};
  }
};

// Lists what lies beside the install folder, each name followed by a blank. An empty string means
// that no working folder was left behind.
std::string leftovers(const Harness& h) {
  std::string out;
  for (auto& n : names(h.apps))
    if (n != "quillbank-app") out += n + " ";
  return out;
}

}  // namespace

// The signed feed, case by case: what a check finds, what installing does, and that every refused
// update leaves the installed folder exactly as it was.
TEST(UpdateFeed, SignedFeedTable) {
  using Setup = std::function<void(Harness&)>;
  // Builds a setup that offers a good 1.0.1 and lets mutate change the release just before it is
  // served. The entry is already signed by then, so a changed digest or package no longer fits
  // unless mutate signs again; it gets the bytes for that.
  auto newer = [](auto mutate) -> Setup {
    return [mutate](Harness& h) {
      std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
      json a = h.artifact("quillbank-1.0.1.tar.gz", bytes);
      json r = Harness::release("1.0.1", a);
      mutate(h, r, bytes);
      h.feed.answer(200, r.dump());
    };
  };
  auto plain = newer([](Harness&, json&, const std::string&) {});
  // Offers a correctly signed package under any version, for cases that turn only on how that
  // version compares with the running one.
  auto offering = [](const std::string& version) -> Setup {
    return [version](Harness& h) {
      std::string bytes = h.package(version, "pkg.tar.gz");
      h.feed.answer(200, Harness::release(version, h.artifact("pkg.tar.gz", bytes)).dump());
    };
  };

  struct Case {
    std::string name;
    std::string shell;  // the running version
    Setup setup;
    std::string found;    // version a check finds; "" none; "!" the check fails
    std::string install;  // "" installs; otherwise the start of InstallAndRestart's error
  } cases[] = {
      {"no release (204)", "1.0.0", [](Harness& h) { h.feed.answer(204); }, "", "no pending release"},
      {"no release (404)", "1.0.0", [](Harness& h) { h.feed.answer(404, R"({"error":"Not found."})"); }, "",
       "no pending release"},
      {"server error", "1.0.0", [](Harness& h) { h.feed.answer(500, "{}"); }, "!", "could not reach the update server"},
      {"older", "1.0.0", offering("0.9.0"), "", "no pending release"},
      {"equal", "1.0.0", offering("1.0.0"), "", "no pending release"},
      {"newer", "1.0.0", plain, "1.0.1", ""},
      {"newer with a leading v", "1.0.0", newer([](Harness&, json& r, const std::string&) { r["version"] = "v1.0.1"; }),
       "1.0.1", ""},
      {"newer build number", "1.4.0+11", offering("1.4.0+12"), "1.4.0+12", ""},
      {"same build number", "1.4.0+11", offering("1.4.0+11"), "", "no pending release"},
      {"pre-release of the running version", "1.4.0", offering("1.4.0-rc.3"), "", "no pending release"},
      {"release after its pre-release", "1.4.0-rc.3", offering("1.4.0"), "1.4.0", ""},
      {"ed25519ph over sha512", "1.0.0", newer([](Harness& h, json& r, const std::string& bytes) {
         // All four fields change together: the digest is now sha512, and ed25519phSign gets that
         // digest as the already hashed message.
         std::string digest = t::digestOf("sha512", bytes);
         auto& a = r["artifacts"][0];
         a["digestAlgo"] = "sha512";
         a["digest"] = qb::base64Encode(digest);
         a["signatureAlgo"] = "ed25519ph";
         a["signature"] = qb::base64Encode(qb::updatesign::ed25519phSign(h.key.seed(), digest));
       }),
       "1.0.1", ""},
      {"absolute url, no digest in the feed, defaults for the rest", "1.0.0",
       newer([](Harness& h, json& r, const std::string&) {
         auto& a = r["artifacts"][0];
         // The query must not count as part of the file name: the server matches on the path alone
         // and still finds the package.
         a["url"] = h.feed.srv.url("/api/v1/desktop/updates/linux/quillbank-1.0.1.tar.gz?from=cdn");
         // The signature stays and was made over a sha256 digest, so the install works only if
         // sha256 is assumed when the feed names no algorithm.
         a.erase("digest");
         a.erase("digestAlgo");
         a.erase("size");
         // "X86_64" has to be taken for amd64 whatever its case, and an empty platform must not
         // rule the artifact out.
         a["arch"] = "X86_64";
         a["platform"] = "";
       }),
       "1.0.1", ""},
      {"wrong platform", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["artifacts"][0]["platform"] = "darwin"; }), "!",
       "could not reach the update server"},
      {"wrong processor", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["artifacts"][0]["arch"] = "arm64"; }), "!",
       "could not reach the update server"},
      {"bad digest", "1.0.0", newer([](Harness&, json& r, const std::string&) {
         // A digest of the right length for other content, so the feed still reads well and the
         // check succeeds. The mismatch shows only once the package has been downloaded.
         r["artifacts"][0]["digest"] = qb::base64Encode(t::digestOf("sha256", "other bytes"));
       }),
       "1.0.1", "bad sha256 for \"quillbank-1.0.1.tar.gz\""},
      {"bad signature", "1.0.0", newer([](Harness& h, json& r, const std::string&) {
         // Made with the right key, but over the digest of other bytes.
         r["artifacts"][0]["signature"] = qb::base64Encode(h.key.sign(t::digestOf("sha256", "other bytes")));
       }),
       "1.0.1", "bad signature for \"quillbank-1.0.1.tar.gz\""},
      {"wrong key", "1.0.0", newer([](Harness&, json& r, const std::string& bytes) {
         // Correct for these bytes, but made with a key pair created on the spot that the service
         // does not know.
         r["artifacts"][0]["signature"] = qb::base64Encode(t::Ed25519Pair().sign(t::digestOf("sha256", bytes)));
       }),
       "1.0.1", "bad signature for \"quillbank-1.0.1.tar.gz\""},
      {"ecdsa-p256", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["artifacts"][0]["signatureAlgo"] = "ecdsa-p256"; }), "1.0.1",
       "signature algorithm \"ecdsa-p256\" does not fit the Ed25519 update key"},
      {"missing signature", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["artifacts"][0].erase("signature"); }), "1.0.1",
       "release 1.0.1 has no signature"},
      {"truncated download", "1.0.0", newer([](Harness& h, json&, const std::string& bytes) {
         // The feed entry keeps the size and digest of the whole package while the server now
         // hands out the first half.
         h.publish("quillbank-1.0.1.tar.gz", bytes.substr(0, bytes.size() / 2));
       }),
       "1.0.1", "package is "},
      {"package missing on the server", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["artifacts"][0]["url"] = "gone.tar.gz"; }), "1.0.1",
       "download "},
      {"relabelled older package", "1.0.0",
       [](Harness& h) {
         std::string old = h.package("0.9.0", "quillbank-0.9.0.tar.gz");  // signed when 0.9.0 was released
         // Digest and signature both fit the bytes; only the feed's version is false. The refusal
         // has to come from the version the package itself reports.
         h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-0.9.0.tar.gz", old)).dump());
       },
       "1.0.1", "package is version \"0.9.0\", not \"1.0.1\""},
      {"feed of 8 MiB", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["__raw"] = qb::update::kMaxFeedBytes; }), "1.0.1", ""},
      {"feed of 8 MiB + 1", "1.0.0",
       newer([](Harness&, json& r, const std::string&) { r["__raw"] = qb::update::kMaxFeedBytes + 1; }), "!",
       "could not reach the update server"},
      {"schemaVersion 2", "1.0.0", newer([](Harness&, json& r, const std::string&) { r["schemaVersion"] = 2; }), "!",
       "could not reach the update server"},
      {"no version", "1.0.0", newer([](Harness&, json& r, const std::string&) { r.erase("version"); }), "!",
       "could not reach the update server"},
      {"not JSON", "1.0.0", [](Harness& h) { h.feed.answer(200, "<html>maintenance</html>"); }, "!",
       "could not reach the update server"},
  };

  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One case per call, so that a failed assertion ends only its own case.
    [&] {
      Harness h;
      c.setup(h);
      {
        // Cases that need an exact body size pad the feed answer with blanks.
        std::lock_guard lock(h.feed.mu);
        // Parsing without exceptions gives a discarded value for the HTML answer, and an empty
        // body is read as null. Neither is an object, so both are served unchanged.
        json body = json::parse(h.feed.feedBody.empty() ? "null" : h.feed.feedBody, nullptr, false);
        if (body.is_object() && body.contains("__raw")) {
          // "__raw" carries the wanted body size and is removed before serving. Blanks after a
          // JSON document are allowed, so a text of 600 bytes gets size - 600 of them and stays
          // valid at exactly the limit. The size has to be at least the length of the text, or the
          // subtraction would wrap round.
          std::size_t size = body["__raw"];
          body.erase("__raw");
          std::string text = body.dump();
          h.feed.feedBody = text + std::string(size - text.size(), ' ');
        }
      }
      // Taken after the setup and before the service starts, so any difference later comes from
      // the service.
      auto before = snapshot(h.install);
      auto& svc = h.start(c.shell);
      ASSERT_TRUE(svc.enabled());

      auto checked = svc.CheckForUpdates();
      if (c.found == "!") {
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message, "could not reach the update server");
        EXPECT_FALSE(svc.PendingUpdate().found);
      } else {
        ASSERT_TRUE(checked) << checked.error().message;
        // One string covers both results: an empty c.found expects found to be false and the
        // version to be empty.
        EXPECT_EQ(checked->found, !c.found.empty());
        EXPECT_EQ(checked->version, c.found);
        EXPECT_EQ(svc.PendingUpdate(), *checked);
        if (checked->found) {
          EXPECT_EQ(checked->notes, "- Faster boards");
        }
      }

      // Called even when the check failed or found nothing. With no release pending, installing
      // asks the feed itself, so those cases expect the check's own outcome as the error.
      auto installed = svc.InstallAndRestart();
      if (c.install.empty()) {
        ASSERT_TRUE(installed) << installed.error().message;
        EXPECT_EQ(h.exec->calls, 1);
        EXPECT_EQ(h.exec->path, (h.install / "quillbank").string());
        EXPECT_EQ(h.exec->argv, qb::update::runningArguments());
        // Runs the program now in the install folder, which shows that the new files are in place
        // and still executable.
        auto probe =
            qb::update::runCaptured({(h.install / "quillbank").string(), "--version"}, std::chrono::seconds(10));
        EXPECT_EQ(probe->out, c.found + "\n");
        EXPECT_EQ(svc.updaterState(), "ready");
      } else {
        ASSERT_FALSE(installed);
        EXPECT_TRUE(installed.error().message.starts_with(c.install)) << installed.error().message;
        // A refusal means no restart, an untouched install folder and no working folder beside it.
        EXPECT_EQ(h.exec->calls, 0);
        EXPECT_EQ(snapshot(h.install), before);
        EXPECT_EQ(leftovers(h), "");
        EXPECT_NE(svc.updaterState(), "ready");
      }
      // The feed is always asked for its latest release, as JSON.
      std::lock_guard lock(h.feed.mu);
      // The running version is not sent: even a shell at 1.4.0+11 asks as 0.0.0. Whether a release
      // is newer is therefore decided in the app.
      for (auto& q : h.feed.feedQueries) EXPECT_EQ(q, "0.0.0");
      for (auto& a : h.feed.feedAccepts) EXPECT_EQ(a, "application/json");
      // A lower bound, because InstallAndRestart() may ask the feed a second time.
      EXPECT_GE(h.feed.feedHits, 1);
    }();
  }
}

// The page sees every step of an install, and the step that failed.
TEST(UpdateFeed, ReportsProgressToThePage) {
  Harness h;
  std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
  h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-1.0.1.tar.gz", bytes)).dump());
  auto& svc = h.start();
  ASSERT_TRUE(svc.InstallAndRestart());  // checks first: no check came before

  EXPECT_EQ(h.events.names(),
            (std::vector<std::string>{"updater:available", "updater:download-started", "updater:progress",
                                      "updater:verifying", "updater:installing", "updater:ready"}));
  auto all = h.events.all();
  EXPECT_EQ(all[0].second, (json{{"version", "1.0.1"}, {"notes", "- Faster boards"}}));
  // Keeps the last progress event, which has to report the whole package as written.
  json last;
  for (auto& [n, d] : all)
    if (n == "updater:progress") last = d;
  EXPECT_EQ(last, (json{{"written", bytes.size()}, {"total", bytes.size()}}));

  Harness bad;
  std::string pkg = bad.package("1.0.1", "p.tar.gz");
  json a = bad.artifact("p.tar.gz", pkg);
  // An Ed25519 signature is 64 bytes long, so this one has the right form and is turned down when
  // it is verified.
  a["signature"] = qb::base64Encode(std::string(64, 'x'));
  bad.feed.answer(200, Harness::release("1.0.1", a).dump());
  auto& svc2 = bad.start();
  auto r = svc2.InstallAndRestart();
  ASSERT_FALSE(r);
  auto events = bad.events.all();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().first, "updater:error");
  // The page gets the same message as the caller, together with the stage that failed.
  EXPECT_EQ(events.back().second, (json{{"stage", "verify"}, {"message", r.error().message}}));
  EXPECT_TRUE(bad.log.has("WARN updater: verify failed"));
}

TEST(UpdateFeed, CheckDuringDownloadAnswersThePendingReleaseWithoutAskingTheFeed) {
  Harness h;
  std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
  h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-1.0.1.tar.gz", bytes)).dump());
  Gate gate;
  // Set before the service starts, so no request can be reading it yet.
  h.feed.downloadGate = &gate;
  auto& svc = h.start();
  auto first = svc.CheckForUpdates();
  ASSERT_TRUE(first);

  std::thread installing([&] { EXPECT_TRUE(svc.InstallAndRestart()); });
  // From here the download is held at the gate, so the state below is certain and does not depend
  // on timing. Counting hits only now includes whatever the install itself asked the feed.
  gate.waitEntered();
  int hits = h.feed.hits();
  EXPECT_EQ(svc.updaterState(), "downloading");
  auto during = svc.CheckForUpdates();
  ASSERT_TRUE(during);
  EXPECT_EQ(*during, *first);
  EXPECT_EQ(h.feed.hits(), hits);
  auto again = svc.InstallAndRestart();  // a second click while the first install runs
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "an update is already being installed");
  gate.open();
  installing.join();
  // The refused second call must not have started anything.
  EXPECT_EQ(h.exec->calls, 1);

  // Installed: a further call only relaunches, and a check still does not reach the feed.
  int downloads = h.feed.downloads();
  ASSERT_TRUE(svc.CheckForUpdates());
  EXPECT_EQ(h.feed.hits(), hits);
  ASSERT_TRUE(svc.InstallAndRestart());
  EXPECT_EQ(h.exec->calls, 2);
  EXPECT_EQ(h.feed.downloads(), downloads);
}

// The old version stays beside the new one until the new one has started.
TEST(UpdateFeed, KeepsThePreviousVersionUntilTheNewOneStarts) {
  Harness h;
  std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
  h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-1.0.1.tar.gz", bytes)).dump());
  auto before = snapshot(h.install);
  ASSERT_TRUE(h.start().InstallAndRestart());

  auto kept = names(h.apps);
  ASSERT_EQ(kept.size(), 2u);
  // The list is sorted and '.' comes before 'q', so the hidden working folder is first and the
  // install folder second.
  fs::path work = h.apps / kept[0];
  ASSERT_TRUE(kept[0].starts_with(".quillbank-app-update-")) << kept[0];
  EXPECT_EQ(snapshot(work / "previous"), before);
  EXPECT_EQ(*qb::readWholeFile(h.install / "share/notes.txt"), "built as 1.0.1\n");

  // Ends the old service before the next one is made. start() alone would construct the new one
  // while the old still exists.
  h.service.reset();
  h.start("1.0.1");  // what the relaunched process does at start-up
  EXPECT_EQ(names(h.apps), std::vector<std::string>{"quillbank-app"});
  EXPECT_TRUE(h.log.has("INFO updater: removed the previous version"));
}

// Each package is correctly signed and would install but for its last entries, so the refusal has
// to come from unpacking, not from the digest or signature.
TEST(UpdateFeed, RefusesPackagesThatReachOutsideTheirFolder) {
  struct Case {
    std::string name;
    std::function<void(TarWriter&, const fs::path& outside)> entries;
    std::string error;
  } cases[] = {
      {"parent path", [](TarWriter& w, const fs::path&) { w.add("../escaped.txt", '0', "x"); },
       "package entry \"../escaped.txt\" points outside the package"},
      {"parent path inside the name", [](TarWriter& w, const fs::path&) { w.add("share/../../escaped.txt", '0', "x"); },
       "package entry \"share/../../escaped.txt\" points outside the package"},
      {"absolute path",
       [](TarWriter& w, const fs::path& outside) { w.add((outside / "escaped.txt").string(), '0', "x"); },
       "package entry \"/"},
      {"link out, then a file through it",
       [](TarWriter& w, const fs::path& outside) {
         // The link has to come first: the second entry's name looks harmless, and it leaves the
         // package only because "share" is by then a link to the outside folder.
         w.add("share", '2', "", outside.string());
         w.add("share/escaped.txt", '0', "x");
       },
       "unpack package: tar exited with status 2"},
      {"relative link out", [](TarWriter& w, const fs::path&) { w.add("up", '2', "", "../../.."); },
       "package entry \"up\" points outside the package"},
      {"fifo", [](TarWriter& w, const fs::path&) { w.add("fifo", '6'); },
       "package entry \"fifo\" is not a file or folder"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    fs::path outside = h.tmp.path / "outside";
    fs::create_directories(outside);
    TarWriter w;
    // A working program and the install marker come first, so neither can be what the package is
    // refused for.
    w.add("quillbank", '0', "#!/bin/sh\necho 1.0.1\n", "", 0755);
    w.add(qb::update::kInstallMarker, '0');
    c.entries(w, outside);
    std::string bytes = w.gz(h.tmp.path / "evil.tar");
    h.publish("evil.tar.gz", bytes);
    h.feed.answer(200, Harness::release("1.0.1", h.artifact("evil.tar.gz", bytes)).dump());
    auto before = snapshot(h.install);

    auto r = h.start().InstallAndRestart();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.starts_with(c.error)) << r.error().message;
    // The absolute path and the link would write into outside; a parent path could land beside the
    // install folder instead.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_FALSE(fs::exists(h.apps / "escaped.txt"));
    EXPECT_EQ(snapshot(h.install), before);
    EXPECT_EQ(leftovers(h), "");
  }
}

// A folder that is not marked as an install (a build tree, a shared bin folder) is never swapped out.
TEST(UpdateFeed, OnlyUpdatesAMarkedInstallFolder) {
  Harness h;
  fs::remove(h.install / qb::update::kInstallMarker);
  std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
  h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-1.0.1.tar.gz", bytes)).dump());
  auto before = snapshot(h.install);
  auto& svc = h.start();
  // The missing marker does not stop a check; only installing is refused.
  ASSERT_TRUE(svc.CheckForUpdates());
  auto r = svc.InstallAndRestart();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "install folder \"" + h.install.string() + "\" is not updatable (no .quillbank-install)");
  // The folder is looked at before anything is fetched.
  EXPECT_EQ(h.feed.downloads(), 0);
  EXPECT_EQ(snapshot(h.install), before);
  EXPECT_EQ(leftovers(h), "");
}

TEST(UpdateService, DevelopmentBuildNeverUpdates) {
  Harness h;
  // An answer the service must never request; the hit count at the end proves it.
  h.feed.answer(200, "{}");
  auto& svc = h.start("0.0.0-dev");
  qb::ServiceRegistry registry;
  qb::registerUpdateService(registry, svc);

  EXPECT_EQ(*registry.call("UpdateService", "Version", json::array()), "0.0.0-dev");
  // Version and PendingUpdate still answer while updates are off; only the two methods that would
  // reach the feed return an error.
  EXPECT_EQ(*registry.call("UpdateService", "PendingUpdate", json::array()),
            (json{{"found", false}, {"version", ""}, {"notes", ""}}));
  for (const char* method : {"CheckForUpdates", "InstallAndRestart"}) {
    auto r = registry.call("UpdateService", method, json::array());
    ASSERT_FALSE(r) << method;
    EXPECT_EQ(r.error().message, "updates are turned off in this build");
  }
  // Comparing the whole list also shows that the two refused calls logged nothing.
  EXPECT_EQ(h.log.lines(), std::vector<std::string>{"INFO updater: off in a dev build"});
  EXPECT_EQ(h.feed.hits(), 0);
}

TEST(UpdateService, StaysOffWithoutARealKeyOrFeed) {
  // Each case spoils one setting of a configuration that otherwise works. line is the start of the
  // one log line expected: a warning for an unusable key, an error for an unusable feed address.
  struct Case {
    std::string name;
    std::function<void(qb::UpdateConfig&)> change;
    std::string line;
  } cases[] = {
      {"placeholder key", [](qb::UpdateConfig& c) { c.publicKeyPem = "not a key yet\n"; },
       "WARN updater: off, build/update/public.key is not a real key (run scripts/update-keygen.sh) "
       "error=\"not a PEM public key\""},
      {"rsa key", [](qb::UpdateConfig& c) { c.publicKeyPem = t::publicPem(t::generateKey("RSA").get()); },
       "WARN updater: off, build/update/public.key is not a real key (run scripts/update-keygen.sh) "
       "error=\"public key is RSA, want Ed25519\""},
      {"no feed", [](qb::UpdateConfig& c) { c.feedBase = ""; },
       "ERROR updater: off error=\"no update feed address in this build\""},
      {"feed not http", [](qb::UpdateConfig& c) { c.feedBase = "file:///srv/feed"; }, "ERROR updater: off error="},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    // The service is built by hand because Harness::start() makes its own configuration and would
    // lose the change.
    auto config = h.config("1.0.0");
    c.change(config);
    qb::UpdateService svc(config);
    svc.start(h.log, h.events);
    EXPECT_FALSE(svc.enabled());
    ASSERT_EQ(h.log.lines().size(), 1u);
    EXPECT_TRUE(h.log.lines()[0].starts_with(c.line)) << h.log.lines()[0];
    EXPECT_EQ(svc.CheckForUpdates().error().message, "updates are turned off in this build");
    EXPECT_EQ(svc.Version(), "1.0.0");
  }
}

TEST(UpdateService, BackgroundCheckLogsItsFailureAndKeepsThePending) {
  Harness h;
  h.feed.answer(503, "{}");
  auto config = h.config("1.0.0");
  // Brings the first background check forward, since this test makes no check of its own.
  config.firstCheck = std::chrono::milliseconds(1);
  qb::UpdateService svc(config);
  svc.start(h.log, h.events);
  // The check runs on another thread, so the test waits for its log line. The event assertions
  // below depend on the error event having been emitted before that line is written.
  h.log.waitFor("WARN updater: check failed");
  // The log names the status the feed answered, a detail that the message from CheckForUpdates()
  // leaves out.
  EXPECT_TRUE(h.log.has("WARN updater: check failed error=\"feed answered 503 Service Unavailable\""))
      << h.log.lines().back();
  EXPECT_FALSE(svc.PendingUpdate().found);
  auto events = h.events.all();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].second["stage"], "check");  // the page ignores check errors
}

TEST(UpdateService, BoundMethodsAnswerJson) {
  Harness h;
  std::string bytes = h.package("1.0.1", "quillbank-1.0.1.tar.gz");
  h.feed.answer(200, Harness::release("1.0.1", h.artifact("quillbank-1.0.1.tar.gz", bytes)).dump());
  auto& svc = h.start();
  qb::ServiceRegistry registry;
  qb::registerUpdateService(registry, svc);
  json want{{"found", true}, {"version", "1.0.1"}, {"notes", "- Faster boards"}};
  EXPECT_EQ(*registry.call("UpdateService", "CheckForUpdates", json::array()), want);
  EXPECT_EQ(*registry.call("UpdateService", "PendingUpdate", json::array()), want);
  // A method without a result answers null on success.
  EXPECT_EQ(*registry.call("UpdateService", "InstallAndRestart", json::array()), json(nullptr));
}

TEST(ReleaseFeed, ReadsMembersAndDefaults) {
  std::string feedUrl = "https://updates.example.com/api/v1/desktop/updates/linux/amd64?version=0.0.0";
  // The leading "V" has to go. The first artifact names no arch and so fits any, and "MacOS" has
  // to be taken for darwin; in the second, "x64" has to be taken for amd64.
  json doc{{"version", "V2.0.0"},
           {"notes", "n"},
           {"metadata", {{"k", 1}}},
           {"artifacts",
            {{{"url", "m.zip"}, {"platform", "MacOS"}},
             {{"url", "../files/quillbank%20app.TAR.GZ?sig=1"}, {"platform", "Linux"}, {"arch", "x64"}}}}};
  auto r = qb::update::parseRelease(doc.dump(), feedUrl, "linux", "amd64");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->version, "2.0.0");
  EXPECT_EQ(r->metadata, (json{{"k", 1}}));
  // The query and the last segment "amd64" drop off the feed address and ".." takes away "linux",
  // leaving ".../updates/" in front of "files/". The artifact's own query stays, because the
  // server may need it.
  EXPECT_EQ(r->artifact.url, "https://updates.example.com/api/v1/desktop/updates/files/quillbank%20app.TAR.GZ?sig=1");
  // The name is decoded and loses the query, while the address above keeps its escape.
  EXPECT_EQ(r->artifact.filename, "quillbank app.TAR.GZ");
  EXPECT_EQ(r->artifact.filetype, "tar.gz");
  EXPECT_EQ(r->artifact.digestAlgo, "sha256");
  // A size the feed leaves out stays unset and is not read as zero.
  EXPECT_FALSE(r->artifact.size);

  auto mac = qb::update::parseRelease(doc.dump(), feedUrl, "darwin", "arm64");
  ASSERT_TRUE(mac);
  EXPECT_EQ(mac->artifact.filename, "m.zip");

  // Release documents with one thing wrong each; want is the start of the expected message.
  // Artifacts without platform and arch fit any, so those cases get as far as their own fault.
  // "AAAA" decodes to 3 bytes where a sha256 digest has 32.
  struct Bad {
    json doc;
    std::string want;
  } bad[] = {
      {{{"version", ""}}, "feed release has no version"},
      {{{"version", "1.0.0"}, {"schemaVersion", 2}}, "unsupported feed schemaVersion 2"},
      {{{"version", "1.0.0"}, {"artifacts", {{{"url", "javascript:alert(1)"}}}}}, "artifact url"},
      {{{"version", "1.0.0"}, {"artifacts", {{{"url", "a.tar.gz"}, {"digestAlgo", "md5"}}}}},
       "unsupported digest algorithm \"md5\""},
      {{{"version", "1.0.0"}, {"artifacts", {{{"url", "a.tar.gz"}, {"digest", "AAAA"}}}}},
       "artifact digest is not a sha256 digest"},
      {{{"version", "1.0.0"}, {"publishedAt", "yesterday"}, {"artifacts", {{{"url", "a.tar.gz"}}}}},
       "feed publishedAt \"yesterday\" is not an RFC 3339 time"},
      {{{"version", "1.0.0"}, {"artifacts", {{{"url", "a.tar.gz"}, {"arch", "arm64"}}}}},
       "no artifact for linux/amd64"},
  };
  for (auto& b : bad) {
    auto e = qb::update::parseRelease(b.doc.dump(), feedUrl, "linux", "amd64");
    ASSERT_FALSE(e) << b.want;
    EXPECT_TRUE(e.error().message.starts_with(b.want)) << e.error().message;
  }
}
