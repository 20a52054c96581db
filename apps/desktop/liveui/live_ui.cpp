#include "liveui/live_ui.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/files.hpp"
#include "base/sha256.hpp"
#include "liveui/semver.hpp"
#include "liveui/text.hpp"
#include "platform/paths.hpp"

namespace qb {
namespace fs = std::filesystem;

namespace {

class NullLogger final : public Logger {
 public:
  void log(LogLevel, std::string_view, const LogFields&) override {}
};

// A URL path with the characters that cannot stand in one escaped.
std::string escapePath(std::string_view p) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes are read as unsigned so that those from 0x80 up index the hex table correctly. "/" stays
  // plain, while "%", "?" and "#" are escaped, so a file name cannot start a query: "a b?.js"
  // becomes "a%20b%3F.js".
  for (unsigned char c : p) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("-_.~$&+,/:;=@").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

Result<fs::path> liveUIDir() {
  auto base = appConfigDir();
  if (base.empty()) return fail("no configuration folder");
  return base / "ui";
}

// The fallback "0.0.0" ranks low, so with no readable built-in manifest a fetched version such as
// 1.2.0 still counts as newer in check and pin.
std::string readEmbeddedVersion(const EmbeddedTree* tree) {
  if (!tree) return "0.0.0";
  const EmbeddedFile* f = tree->find("ui-manifest.json");
  if (!f) return "0.0.0";
  auto m = decodeManifest(f->data);
  if (!m || !isLiveVersion(m->version)) return "0.0.0";
  return m->version;
}

LiveUI::LiveUI(const LiveUIOptions& options)
    : dir_(options.dir),
      embedded_(options.embedded),
      embeddedVersion_(readEmbeddedVersion(options.embedded)),
      shellVersion_(options.shellVersion),
      options_(options),
      timers_(options.timers ? options.timers : std::make_shared<liveui::ThreadTimers>()),
      baseURL_(options.base) {}

LiveUI::~LiveUI() {
  stop();
  timers_.reset();  // our own timer thread ends here, after any callback that is running
}

// A second call finds no joinable thread and an empty task list, so the destructor may follow an
// explicit stop.
void LiveUI::stop() {
  {
    // Set under stopMu_ so the schedule cannot test the flag, miss the notification and then sleep
    // a whole interval. Transfers that were given no cancel flag of their own watch this one.
    std::lock_guard lock(stopMu_);
    stopping_ = true;
  }
  stopCv_.notify_all();
  if (schedule_.joinable()) schedule_.join();
  {
    std::lock_guard lock(tasksMu_);
    for (auto& t : tasks_) t.thread.join();
    tasks_.clear();
  }
  {
    std::lock_guard lock(mu_);
    if (timer_) timers_->cancel(*timer_);
    timer_.reset();
  }
  // Hooks go last because the threads joined above may log or emit until they end. A later log
  // call gets the discarding logger.
  std::lock_guard lock(hooksMu_);
  logger_ = nullptr;
  events_ = nullptr;
  reload_ = nullptr;
}

// ---- hooks ----

Logger& LiveUI::logger() const {
  // Static, because the caller keeps using the returned reference after this method has ended.
  static NullLogger discard;
  std::lock_guard lock(hooksMu_);
  return logger_ ? *logger_ : discard;
}

void LiveUI::emit(std::string_view name, const nlohmann::json& data) const {
  Events* events;
  {
    std::lock_guard lock(hooksMu_);
    events = events_;
  }
  if (events) events->emit(std::string(name), data);
}

void LiveUI::reload() const {
  // The callback is copied out and run without hooksMu_, which is not recursive: a callback that
  // led back to logger or emit would otherwise block on it.
  std::function<void()> fn;
  {
    std::lock_guard lock(hooksMu_);
    fn = reload_;
  }
  if (fn) fn();
}

void LiveUI::spawn(std::function<void()> fn) {
  std::lock_guard lock(tasksMu_);
  // Tested under tasksMu_, which stop takes after setting the flag: a task is either in the list
  // for stop to join or is not started.
  if (stopping_) return;
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    // Finished threads are joined here because destroying a joinable std::thread ends the program.
    // The flag is the thread's last act, so this join hardly waits.
    if (it->done->load()) {
      it->thread.join();
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  tasks_.push_back({std::thread([fn = std::move(fn), done] {
                      fn();
                      done->store(true);
                    }),
                    done});
}

// ---- server origin ----

void LiveUI::setBase(const std::string& origin) {
  std::lock_guard lock(mu_);
  baseURL_ = origin;
}

std::string LiveUI::base() const {
  std::lock_guard lock(mu_);
  return baseURL_;
}

// Only the pointers go; version folders stay until the next prune. The active version also stays
// as it is until the next pin, which then finds no current and chooses the built-in copy.
void LiveUI::clearPointers() {
  if (dir_.empty()) return;
  std::error_code ec;
  fs::remove(dir_ / "current", ec);
  fs::remove(dir_ / "previous", ec);
}

void LiveUI::checkInBackground() {
  if (dir_.empty()) return;
  spawn([this] { fetchOnce(); });
}

// ---- store ----

std::string LiveUI::readFile(std::string_view name) const {
  if (dir_.empty()) return {};
  auto text = readWholeFile(dir_ / name);
  if (!text) return {};
  return std::string(liveui::trimSpace(*text));
}

Status LiveUI::writeFile(std::string_view name, std::string_view content) const {
  if (dir_.empty()) return fail("live UI is not available");
  if (auto st = makeDirs(dir_); !st) return st;
  // Replaced atomically because pin reads the pointers without the store lock and must see either
  // the old version or the new one, not a part of it.
  return writeFileAtomic(dir_ / name, content, fs::perms(0600));
}

std::set<std::string> LiveUI::badVersions() const {
  std::set<std::string> out;
  if (dir_.empty()) return out;
  auto text = readWholeFile(dir_ / "bad");
  if (!text) return out;
  std::string_view rest = *text;
  while (!rest.empty()) {
    auto nl = rest.find('\n');
    // Without a newline nl is npos and substr takes the rest, so an unterminated last line counts
    // too: "1.2.0\n\n1.3.0" gives 1.2.0 and 1.3.0, and the blank line is dropped.
    auto line = liveui::trimSpace(rest.substr(0, nl));
    if (!line.empty()) out.emplace(line);
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

Status LiveUI::markBad(const std::string& version) const {
  if (badVersions().contains(version)) return {};
  auto path = dir_ / "bad";
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return failErrno("open " + path.string());
  auto written = writeAll(fd, version + "\n", path);
  // The close runs whatever the write gave, but its error is reported only after a good write, so
  // the first failure is the one returned.
  if (::close(fd) != 0 && written) return failErrno("close " + path.string());
  return written;
}

bool LiveUI::installed(std::string_view version) const {
  // The pattern is tested before the path is built, so stray text in a pointer file never becomes
  // a folder name.
  if (dir_.empty() || !isLiveVersion(version)) return false;
  struct stat st{};
  auto index = dir_ / std::string(version) / "index.html";
  return ::stat(index.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LiveUI::usable(std::string_view version) const {
  return !version.empty() && installed(version) && !badVersions().contains(std::string(version));
}

// ---- start-up ----

void LiveUI::attach(Logger& logger, Events& events, std::function<void()> reload) {
  if (dir_.empty()) return;
  {
    std::lock_guard lock(hooksMu_);
    logger_ = &logger;
    events_ = &events;
    reload_ = std::move(reload);
  }
  // Temporary files of pointer and server writes a kill interrupted; nothing else writes them now.
  removeAtomicWriteLeftovers(dir_, {"current", "previous"});
  removeAtomicWriteLeftovers(dir_.parent_path(), {"server.json"});
  // Runs before start, while no scheduled install can own a temporary folder that prune would
  // delete.
  prune({});
  start();
}

void LiveUI::start() {
  if (shellVersion_ == kDevBuildVersion) {
    logger().info("liveui: fetch off in a dev build");
    return;
  }
  std::lock_guard lock(stopMu_);
  // A second attach keeps the running schedule, and none starts once stop has begun.
  if (schedule_.joinable() || stopping_) return;
  schedule_ = std::thread([this] {
    std::unique_lock lock(stopMu_);
    auto wait = options_.firstCheck;
    while (!stopCv_.wait_for(lock, wait, [this] { return stopping_.load(); })) {
      // Released during the fetch so that stop can set its flag and cancel the transfer; holding
      // it would make stop wait for the whole download.
      lock.unlock();
      fetchOnce();
      lock.lock();
      wait = options_.checkInterval;
    }
  });
}

// ---- fetch and install ----

void LiveUI::fetchOnce(const std::atomic<bool>* cancel) {
  auto installedVersion = check(cancel);
  if (!installedVersion) {
    logger().warn("liveui: fetch failed", {{"error", installedVersion.error().message}});
    return;
  }
  if (installedVersion->empty()) return;
  logger().info("liveui: installed", {{"version", *installedVersion}});
  // Notes are counted from the version on screen, not from the one installed last: running 1.4.0
  // with releases 1.4.0, 1.5.0 and 1.6.0 sends the last two.
  emit(kUpdateReadyEvent, {{"version", *installedVersion}, {"notes", toJson(notesSince(running()))}});
}

Result<net::Response> LiveUI::get(Clock::time_point deadline, std::string_view path, std::size_t maxBytes,
                                  std::function<Status(std::string_view)> sink, const std::atomic<bool>* cancel) {
  net::Request req;
  req.url = base() + "/" + escapePath(path);
  // The deadline is a point in time, so all files of one install share one allowance. Rounding up
  // keeps 0.3 ms as 1 ms; rounding down would make it 0 and report the deadline as passed.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return fail("GET " + req.url + ": " + std::string(net::kDeadlineExceeded));
  req.deadline = left;
  req.maxBytes = maxBytes;
  req.sink = std::move(sink);
  req.onRedirect = net::followRedirects();
  req.cancel = cancelOr(cancel);
  auto resp = client_.send(req);
  if (!resp) return std::unexpected(resp.error());
  if (resp->status != 200) return fail("GET " + std::string(path) + ": " + resp->statusText);
  return resp;
}

Result<std::string> LiveUI::check(const std::atomic<bool>* cancel) {
  // Held through the install, so a second check waits and then finds the version installed instead
  // of downloading it again.
  std::lock_guard fetching(fetchMu_);
  if (dir_.empty() || base().empty()) return std::string();
  auto resp = get(Clock::now() + options_.manifestDeadline, "ui-manifest.json", kMaxManifestBytes, {}, cancel);
  if (!resp) return std::unexpected(resp.error());
  std::string_view body = resp->body;
  if (body.size() > kMaxManifestBytes) body = body.substr(0, kMaxManifestBytes);
  auto manifest = decodeManifest(body);
  if (!manifest) return fail("manifest: " + manifest.error().message);
  // A manifest for another bridge level is not an error: it is passed over before validation, and
  // the stored release notes stay as they were.
  if (manifest->desktopApi != kDesktopApi) return std::string();
  if (auto valid = manifest->validate(); !valid) return fail("manifest: " + valid.error().message);
  {
    auto notes = cleanReleases(manifest->releases);
    std::lock_guard lock(mu_);
    releases_ = std::move(notes);
  }
  const auto& v = manifest->version;
  // The comparison is with the built-in version, not the active one: with 1.4.0 built in and 1.6.0
  // active, an offered 1.5.0 is still installed if it has no folder yet.
  if (versionNewer(v, embeddedVersion_) && !installed(v) && !badVersions().contains(v)) {
    if (auto st = install(Clock::now() + options_.installDeadline, *manifest, cancel); !st) {
      return std::unexpected(st.error());
    }
    return v;
  }
  return std::string();
}

Status LiveUI::install(Clock::time_point deadline, const LiveManifest& manifest, const std::atomic<bool>* cancel) {
  if (auto st = makeDirs(dir_); !st) return st;
  unsigned char random[6];
  if (RAND_bytes(random, sizeof random) != 1) return fail("no random bytes for a temporary folder");
  // The ".tmp-" part is the mark by which prune finds folders of interrupted installs. The six
  // random bytes become twelve hex digits, and mkdir fails on an existing name rather than reusing
  // it.
  auto tmp = dir_ / (manifest.version + ".tmp-" +
                     hexLower(std::string_view(reinterpret_cast<const char*>(random), sizeof random)));
  if (::mkdir(tmp.c_str(), 0755) != 0) return failErrno("mkdir " + tmp.string());
  auto undo = [&] {
    std::error_code ec;
    fs::remove_all(tmp, ec);
  };
  if (auto st = downloadAll(deadline, tmp, manifest.files, cancel); !st) {
    undo();
    return st;
  }
  auto target = dir_ / manifest.version;
  // Both names lie in dir_, so the finished folder appears under its version name in one step and
  // installed never sees a half-filled one. A target folder that already has content makes the
  // rename fail.
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    auto msg = "rename " + tmp.string() + " " + target.string() + ": " + errnoText();
    undo();
    return fail(msg);
  }
  {
    // A rollback may have moved current while this install downloaded: read it only now, under the
    // store lock, so neither change is lost.
    std::lock_guard store(storeMu_);
    auto current = readFile("current");
    if (!current.empty() && current != manifest.version) {
      // previous is written before current: a kill between the two leaves current on the old
      // version, which is still a valid state.
      if (auto st = writeFile("previous", current); !st) return st;
    }
    if (auto st = writeFile("current", manifest.version); !st) return st;
  }
  std::string active;
  {
    std::lock_guard lock(mu_);
    active = active_;
  }
  // The page on screen may still ask for files of its own version after both pointers have moved
  // past it: with 1.4.0 active, previous 1.5.0 and current 1.6.0, all three folders stay.
  prune({active});
  return {};
}

Status LiveUI::downloadAll(Clock::time_point deadline, const fs::path& folder,
                           const std::vector<LiveManifestFile>& files, const std::atomic<bool>* cancel) {
  // A few files at once over the client's kept connections. Files are taken in manifest order and none
  // is taken after a failure, so every file before the first failing one has run to its end: the error
  // reported is the one a one-by-one install would report.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::optional<Error>> errors(files.size());
  auto work = [&] {
    while (!failed) {
      // Each index is handed out once, so a slot of errors has a single writer and needs no lock.
      auto i = next++;
      if (i >= files.size()) return;
      if (auto st = download(deadline, folder, files[i], cancel); !st) {
        errors[i] = std::move(st).error();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    // The calling thread works too: ten files use three helpers and this thread, one file uses no
    // helper. Leaving the block joins the helpers, so errors is complete before it is read.
    for (std::size_t k = 1; k < std::min(kParallelDownloads, files.size()); ++k) helpers.emplace_back(work);
    work();
  }
  for (auto& e : errors) {
    if (e) return fail(std::move(*e));
  }
  return {};
}

Status LiveUI::download(Clock::time_point deadline, const fs::path& folder, const LiveManifestFile& file,
                        const std::atomic<bool>* cancel) {
  auto target = folder / file.path;
  if (auto st = makeDirs(target.parent_path()); !st) return st;
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failErrno("open " + target.string());
  Digest sha;
  if (!sha.ok()) {
    ::close(fd);
    return fail("sha256 unavailable");
  }
  std::uint64_t copied = 0;
  // Each chunk goes straight to disk while the digest and count are updated, so a large file is
  // not held in memory.
  auto sink = [&](std::string_view chunk) -> Status {
    if (auto st = writeAll(fd, chunk, target); !st) return st;
    sha.update(chunk);
    copied += chunk.size();
    return {};
  };
  // At most size + 1 bytes are read: one more than declared is enough to tell the file is too long.
  auto resp = get(deadline, file.path, static_cast<std::size_t>(file.size), sink, cancel);
  int closed = ::close(fd);
  if (!resp) return std::unexpected(resp.error());
  if (closed != 0) return failErrno("close " + target.string());
  // A short or overlong file is reported by size before the digest is compared: 101 bytes for a
  // declared 100 gives "size 101, want 100".
  if (copied != static_cast<std::uint64_t>(file.size)) {
    return fail(file.path + ": size " + std::to_string(copied) + ", want " + std::to_string(file.size));
  }
  if (sha.hex() != lowerAscii(file.sha256)) return fail(file.path + ": sha256 mismatch");
  return {};
}

void LiveUI::prune(const std::vector<std::string>& keep) const {
  if (dir_.empty()) return;
  std::set<std::string, std::less<>> kept(keep.begin(), keep.end());
  kept.insert(readFile("current"));
  kept.insert(readFile("previous"));
  std::error_code ec;
  fs::directory_iterator it(dir_, ec), end;
  std::vector<fs::path> doomed;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    // symlink_status does not follow links, so a link to a folder is neither entered nor removed.
    if (it->symlink_status(sec).type() != fs::file_type::directory) continue;
    auto name = it->path().filename().string();
    // Any temporary folder goes, even one in use, so prune must not overlap a download. An
    // unreadable pointer adds an empty name to kept, which matches no folder.
    if (name.find(".tmp-") != std::string::npos || !kept.contains(name)) doomed.push_back(it->path());
  }
  // Removal waits until the listing is done, because deleting entries during the iteration could
  // disturb it.
  for (const auto& p : doomed) {
    std::error_code rec;
    fs::remove_all(p, rec);
  }
}

std::vector<LiveUIRelease> LiveUI::notesSince(std::string_view version) const {
  std::lock_guard lock(mu_);
  std::vector<LiveUIRelease> out;
  for (const auto& r : releases_) {
    if (versionNewer(r.version, version)) out.push_back(r);
  }
  return out;
}

// ---- boot supervision ----

void LiveUI::pin() {
  // current; when current names a copy whose folder is missing or incomplete, previous; else the
  // built-in copy. A current marked bad gives the built-in copy, as after a rollback.
  auto servable = [this](const std::string& v) { return usable(v) && versionNewer(v, embeddedVersion_); };
  std::string candidate = readFile("current");
  if (!candidate.empty() && !installed(candidate)) candidate = readFile("previous");
  if (!servable(candidate)) candidate.clear();
  std::lock_guard lock(mu_);
  active_ = candidate;
  if (timer_) timers_->cancel(*timer_);
  timer_.reset();
  // healthy_ lives in memory only, so a version gets one successful trial per program run; later
  // page loads arm no timer.
  if (!candidate.empty() && !healthy_.contains(candidate)) {
    // The callback carries its number, so one from an earlier load of the same version is
    // recognised as stale.
    auto trial = ++trial_;
    timer_ = timers_->after(options_.bootWait, [this, candidate, trial] { bootTimeout(candidate, trial); });
  }
}

void LiveUI::ready() {
  std::lock_guard lock(mu_);
  if (active_.empty()) return;
  healthy_.insert(active_);
  if (timer_) timers_->cancel(*timer_);
  timer_.reset();
}

void LiveUI::bootTimeout(const std::string& version, std::uint64_t trial) {
  {
    std::lock_guard lock(mu_);
    // A timer stopped or replaced after it started firing, a newer load, or a boot report wins.
    if (!timer_ || trial_ != trial || active_ != version || healthy_.contains(version)) return;
    timer_.reset();
  }
  logger().warn("liveui: version did not boot, rolling back", {{"version", version}});
  // Recorded before the pointers move: pin then refuses this version even if current cannot be
  // changed, and usable rejects previous when it names the same version.
  if (auto st = markBad(version); !st)
    logger().warn("liveui: could not record bad version", {{"error", st.error().message}});
  {
    // Moving current back is a read-modify-write of the pointers, like an install's. The store lock,
    // not the fetch lock: a download holding that for minutes must not delay the rollback.
    std::lock_guard store(storeMu_);
    // An install may have moved current on since this page loaded; that newer choice is left
    // alone. Otherwise current goes back to a usable previous, or is removed so that the next pin
    // takes the built-in copy.
    if (readFile("current") == version) {
      auto previous = readFile("previous");
      bool restored = usable(previous) && writeFile("current", previous).has_value();
      if (!restored) {
        std::error_code ec;
        fs::remove(dir_ / "current", ec);
      }
    }
  }
  reload();
}

std::string LiveUI::running() const {
  std::lock_guard lock(mu_);
  return active_.empty() ? embeddedVersion_ : active_;
}

bool LiveUI::live() const {
  std::lock_guard lock(mu_);
  return !active_.empty();
}

liveui::FileTree LiveUI::activeFS() const {
  std::lock_guard lock(mu_);
  if (active_.empty()) return {{}, embedded_};
  return {dir_ / active_, nullptr};
}

// ---- serving ----

AssetResponse LiveUI::serve(const AssetRequest& request) { return *respond(request, false); }

std::optional<AssetResponse> LiveUI::serveFromMemory(const AssetRequest& request) { return respond(request, true); }

// memoryOnly: none when the answer needs the disk (a downloaded version, or pin() for the page).
std::optional<AssetResponse> LiveUI::respond(const AssetRequest& request, bool memoryOnly) {
  using namespace liveui;
  auto headOnly = [&request](AssetResponse r) {
    if (request.method == "HEAD") r.body.reset();  // error texts too: HEAD answers carry headers only
    return r;
  };
  if (request.method != "GET" && request.method != "HEAD") {
    auto r = errorResponse(405, "method not allowed");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return headOnly(std::move(r));
  }
  std::string name = cleanPath(request.path);
  if (name == "index.html") {
    if (memoryOnly) return std::nullopt;
    pin();
  }
  const FileTree builtIn{{}, embedded_};
  auto active = activeFS();
  if (memoryOnly && !active.embedded) return std::nullopt;
  auto file = openFile(active, name);
  if (!file) file = openFile(builtIn, name);
  if (!file) {
    auto slash = name.rfind('/');
    auto last = slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
    if (last.find('.') != std::string_view::npos) return headOnly(errorResponse(404, "404 page not found"));
    // A route of the single-page app: the page itself.
    if (memoryOnly) return std::nullopt;
    pin();
    name = "index.html";
    file = openFile(activeFS(), name);
    if (!file) file = openFile(builtIn, name);
    if (!file) return headOnly(errorResponse(404, "404 page not found"));
  }
  if (name == "index.html") {
    auto html = readAll(*file);
    if (!html) return headOnly(errorResponse(500, "read error"));
    auto page = injectServer(*html, base());
    return headOnly(serveContent(request, name, contentType(name), memoryContent(std::move(page), file->modTime())));
  }
  return headOnly(serveContent(request, name, contentType(name), std::move(file)));
}

}  // namespace qb
