#pragma once
// The live UI manager: serves the web client to the webview (the app origin's asset handler), keeps
// newer copies fetched from the chosen server in the UI data folder, and supervises their boot.
//
// Locks: fetchMu serialises manifest checks, installs and server switches and is always taken before
// storeMu, which makes each change of the current and previous pointers one step (installs, server
// switches, rollbacks; a rollback takes it alone), and both before mu, which guards the server origin,
// the active version, the healthy set, the boot timer and the release notes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include "base/version.hpp"

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "liveui/assets.hpp"
#include "liveui/embedded.hpp"
#include "liveui/manifest.hpp"
#include "liveui/timers.hpp"
#include "net/http.hpp"
#include "platform/assets.hpp"
#include "platform/events.hpp"
#include "platform/logger.hpp"
#include "server/liveui_link.hpp"

namespace qb {

using namespace std::chrono_literals;

inline constexpr int kDesktopApi = 2;  // the bridge level this shell implements
inline constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kParallelDownloads = 4;  // files of one install downloaded at once
inline constexpr std::string_view kDevBuildVersion = kDevVersion;
inline constexpr std::string_view kUpdateReadyEvent = "ui:update-ready";

struct LiveUIOptions {
  std::filesystem::path dir;               // the UI data folder; empty: the live UI is off
  const EmbeddedTree* embedded = nullptr;  // the built-in web client; must outlive the manager
  std::string shellVersion{kDevBuildVersion};
  std::string base;  // the stored server origin at start-up
  std::chrono::milliseconds bootWait = 20s;
  std::chrono::milliseconds firstCheck = 5s;
  std::chrono::milliseconds checkInterval = 3h;
  std::chrono::milliseconds manifestDeadline = 20s;
  std::chrono::milliseconds installDeadline = 5min;
  std::shared_ptr<liveui::Timers> timers;  // null: a timer thread of its own
};

// The UI data folder: "ui" in the app's configuration folder.
Result<std::filesystem::path> liveUIDir();

// The version in the tree's ui-manifest.json when it reads and matches the version pattern; else "0.0.0".
std::string readEmbeddedVersion(const EmbeddedTree* tree);

class LiveUI final : public AssetHandler, public LiveUILink {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LiveUI(const LiveUIOptions& options);
  ~LiveUI() override;  // stop()
  LiveUI(const LiveUI&) = delete;
  LiveUI& operator=(const LiveUI&) = delete;

  // ---- the asset handler (any thread) ----
  AssetResponse serve(const AssetRequest& request) override;
  std::optional<AssetResponse> serveFromMemory(const AssetRequest& request) override;

  // ---- for the server switch ----
  std::filesystem::path dataDir() const override { return dir_; }
  std::unique_lock<std::mutex> lockFetch() override { return std::unique_lock(fetchMu_); }
  std::unique_lock<std::mutex> lockStore() override { return std::unique_lock(storeMu_); }
  std::mutex& fetchMu() { return fetchMu_; }
  void setBase(const std::string& origin) override;
  std::string base() const;
  // Deletes current and previous (the caller holds fetchMu); failures are ignored.
  void clearPointers();
  // One fetchOnce on a thread of its own; returns at once.
  void checkInBackground() override;

  bool off() const { return dir_.empty(); }
  const std::string& embeddedVersion() const { return embeddedVersion_; }
  const std::string& shellVersion() const { return shellVersion_; }

  // ---- the store ----
  std::string readFile(std::string_view name) const;  // trimmed; empty when unreadable
  Status writeFile(std::string_view name, std::string_view content) const;
  std::set<std::string> badVersions() const;
  Status markBad(const std::string& version) const;
  bool installed(std::string_view version) const;
  bool usable(std::string_view version) const;

  // ---- start-up ----
  // Routes log lines, events and the reload action to the application, prunes, and starts the
  // background schedule. Does nothing while the live UI is off.
  void attach(Logger& logger, Events& events, std::function<void()> reload);
  // The schedule: first check after firstCheck, then every checkInterval; off in a dev build.
  void start();
  // Ends the background work before the application goes away: cancels running transfers, waits for
  // the schedule and background checks, drops the boot timer and detaches the log, events and reload.
  // Serving goes on working. Called by the destructor too.
  void stop();

  // ---- fetch and install ----
  // cancel: null means "until the manager is destroyed".
  void fetchOnce(const std::atomic<bool>* cancel = nullptr);
  // The version installed, or empty when nothing was due.
  Result<std::string> check(const std::atomic<bool>* cancel = nullptr);
  Status install(Clock::time_point deadline, const LiveManifest& manifest, const std::atomic<bool>* cancel = nullptr);
  void prune(const std::vector<std::string>& keep) const;
  std::vector<LiveUIRelease> notesSince(std::string_view version) const;

  // ---- boot supervision ----
  void pin();                   // every load of index.html: choose the version and arm the boot time-out
  void ready();                 // the page has booted
  std::string running() const;  // the active version, or the built-in one
  bool live() const;            // a downloaded version is being served
  liveui::FileTree activeFS() const;

 private:
  Result<net::Response> get(Clock::time_point deadline, std::string_view path, std::size_t maxBytes,
                            std::function<Status(std::string_view)> sink, const std::atomic<bool>* cancel);
  Status downloadAll(Clock::time_point deadline, const std::filesystem::path& folder,
                     const std::vector<LiveManifestFile>& files, const std::atomic<bool>* cancel);
  Status download(Clock::time_point deadline, const std::filesystem::path& folder, const LiveManifestFile& file,
                  const std::atomic<bool>* cancel);
  std::optional<AssetResponse> respond(const AssetRequest& request, bool memoryOnly);
  void bootTimeout(const std::string& version, std::uint64_t trial);
  const std::atomic<bool>* cancelOr(const std::atomic<bool>* cancel) const { return cancel ? cancel : &stopping_; }
  Logger& logger() const;
  void emit(std::string_view name, const nlohmann::json& data) const;
  void reload() const;
  void spawn(std::function<void()> fn);

  const std::filesystem::path dir_;
  const EmbeddedTree* const embedded_;
  const std::string embeddedVersion_;
  const std::string shellVersion_;
  const LiveUIOptions options_;
  net::Client client_;
  std::shared_ptr<liveui::Timers> timers_;

  mutable std::mutex hooksMu_;
  Logger* logger_ = nullptr;
  Events* events_ = nullptr;
  std::function<void()> reload_;

  std::mutex fetchMu_;
  std::mutex storeMu_;  // current and previous: each read-modify-write of them, held briefly
  mutable std::mutex mu_;
  std::string baseURL_;
  std::string active_;
  std::set<std::string, std::less<>> healthy_;
  std::optional<liveui::Timers::Id> timer_;
  std::uint64_t trial_ = 0;  // counts arming, so a callback that lost a race to pin or ready does nothing
  std::vector<LiveUIRelease> releases_;

  // Shutdown: the schedule's wait, and the cancellation of every transfer still running.
  std::atomic<bool> stopping_{false};
  std::mutex stopMu_;
  std::condition_variable stopCv_;
  std::thread schedule_;
  struct Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex tasksMu_;
  std::list<Task> tasks_;
};

}  // namespace qb
