/*
 * Decides at start-up whether updates can run at all, then drives the updater from a timer thread
 * and from the page's calls. start checks its preconditions one by one and leaves the service off
 * at the first that fails, after logging why; enabled_ guards the later calls that use updater_.
 * Background and requested checks share CheckForUpdates, which stores its answer in pending_ under
 * mu_ for the page to read. Installing goes through the updater's states and ends in a relaunch.
 */
#include "update/update_service.hpp"
#include "bridge/bind.hpp"

#include <sys/utsname.h>

#include <utility>

#include "internal/updatesign/updatesign.hpp"
#include "update/feed.hpp"
#include "update/provider.hpp"

namespace qb {
namespace {

// Empty when uname fails; the constructor then leaves the architecture empty too.
std::string runningArch() {
  utsname u{};
  if (::uname(&u) != 0) return "";
  return update::canonicalArch(u.machine);
}

}  // namespace

nlohmann::json toJson(const UpdateInfo& info) {
  return nlohmann::json{{"found", info.found}, {"version", info.version}, {"notes", info.notes}};
}

UpdateService::UpdateService(UpdateConfig config) : config_(std::move(config)) {
  if (config_.arch.empty()) config_.arch = runningArch();
}

UpdateService::~UpdateService() { stop(); }

// The order matters: cancelling first lets a check in progress end early, and the stop request
// wakes a waiting loop, so join does not sit out the interval. A second call, as from the
// destructor after an explicit stop, finds nothing left to join.
void UpdateService::stop() {
  if (updater_) updater_->cancel();
  loop_.request_stop();
  if (loop_.joinable()) loop_.join();
}

// Keeps pointers to log and events, so both must outlive this service.
void UpdateService::start(Logger& log, Events& events) {
  log_ = &log;
  events_ = &events;
  if (config_.version == kDevVersion) {
    log.info("updater: off in a dev build");
    return;
  }
  if (auto key = updatesign::ParsePublicKey(config_.publicKeyPem); !key) {
    log.warn("updater: off, build/update/public.key is not a real key (run scripts/update-keygen.sh)",
             {{"error", key.error().message}});
    return;
  }
  // Trailing slashes go so that a base ending in "/api//" does not give a doubled slash before
  // "desktop". An empty base is passed on as an empty template, which create refuses, and updates
  // stay off.
  std::string base = config_.feedBase;
  while (base.ends_with('/')) base.pop_back();
  auto endpoint = update::EndpointProvider::create(base.empty() ? "" : base + "/desktop/updates/{{platform}}/{{arch}}");
  if (!endpoint) {
    log.error("updater: off", {{"error", endpoint.error().message}});
    return;
  }

  auto location =
      config_.location ? Result<update::InstallLocation>(*config_.location) : update::runningInstallLocation();
  if (!location) {
    log.error("updater: off", {{"error", location.error().message}});
    return;
  }
  update::UpdaterOptions options;
  options.currentVersion = config_.version;
  options.provider =
      std::make_shared<update::BuildAwareProvider>(std::shared_ptr<update::Provider>(std::move(*endpoint)));
  options.publicKeyPem = config_.publicKeyPem;
  options.platform = config_.platform;
  options.arch = config_.arch;
  options.installer = std::make_shared<update::FolderInstaller>(
      update::FolderInstaller::Options{.location = *location, .exec = config_.exec});
  options.events = &events;
  options.log = &log;
  auto updater = update::Updater::configure(std::move(options));
  if (!updater) {
    log.error("updater: off", {{"error", updater.error().message}});
    return;
  }
  updater_ = std::move(*updater);

  // This version runs: what an update before it kept aside is no longer needed.
  for (const auto& dir : update::cleanupAfterUpdate(*location))
    log.info("updater: removed the previous version", {{"path", dir.string()}, {"version", config_.version}});

  // Set after updater_ and before the thread starts, because the loop's first check reads both.
  enabled_ = true;
  loop_ = std::jthread([this](const std::stop_token& stop) { loop(stop); });
}

void UpdateService::loop(const std::stop_token& stop) {
  // The first wait is firstCheck and later ones are checkInterval, counted from the end of the
  // previous check. With the defaults that is 15 s, then 6 h after each check.
  for (auto wait = config_.firstCheck;; wait = config_.checkInterval) {
    {
      std::unique_lock lock(loopMu_);
      // The predicate is constantly false, so a spurious wake-up does not cut the wait short; only
      // the time or a stop request ends it.
      loopCv_.wait_for(lock, stop, wait, [] { return false; });
    }
    if (stop.stop_requested()) return;
    (void)CheckForUpdates();  // a failure is logged there
  }
}

std::string UpdateService::Version() const { return config_.version; }

std::string UpdateService::updaterState() const { return enabled_ ? updater_->state() : ""; }

Result<UpdateInfo> UpdateService::CheckForUpdates() {
  if (!enabled_) return fail(std::string(kUpdatesOff));
  // From the start of a download until the restart the known release is answered without asking
  // the feed.
  if (update::isBusyState(updater_->state())) return PendingUpdate();
  auto release = updater_->check(update::Clock::now() + config_.checkDeadline);
  if (!release) {
    // The page only learns that the server could not be reached; the log keeps the reason.
    log_->warn("updater: check failed", {{"error", release.error().message}});
    return fail(std::string(kUpdateServerUnreachable));
  }
  std::lock_guard lock(mu_);
  // A successful check that finds nothing clears an earlier find, whereas a failed check returned
  // above and left it in place.
  pending_ = *release ? UpdateInfo{true, (*release)->version, (*release)->notes} : UpdateInfo{};
  return pending_;
}

UpdateInfo UpdateService::PendingUpdate() const {
  std::lock_guard lock(mu_);
  return pending_;
}

Status UpdateService::InstallAndRestart() {
  if (!enabled_) return fail(std::string(kUpdatesOff));
  // An update that is already installed skips straight to the relaunch, so a retry after a failed
  // relaunch does not download again.
  if (updater_->state() != update::kReady) {
    auto installed = updater_->downloadAndInstall();
    // With no release known yet, one check is made and the install is tried once more. If that
    // check finds nothing either, the second try returns the same error to the page.
    if (!installed && installed.error().message == update::kNoPendingRelease) {
      if (auto checked = CheckForUpdates(); !checked) return std::unexpected(checked.error());
      installed = updater_->downloadAndInstall();
    }
    if (!installed) return installed;
  }
  return updater_->relaunch();
}

// The handlers capture updates by reference, so it must live as long as the registry can call
// them.
void registerUpdateService(ServiceRegistry& registry, UpdateService& updates) {
  bind(registry, "UpdateService", "Version", [&updates] { return updates.Version(); });
  bind(registry, "UpdateService", "CheckForUpdates", [&updates]() -> Result<nlohmann::json> {
    QB_TRY_ASSIGN(auto info, updates.CheckForUpdates());
    return toJson(info);
  });
  bind(registry, "UpdateService", "PendingUpdate", [&updates] { return toJson(updates.PendingUpdate()); });
  bind(registry, "UpdateService", "InstallAndRestart", [&updates] { return updates.InstallAndRestart(); });
}

}  // namespace qb
