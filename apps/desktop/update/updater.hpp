#pragma once
// The application updater: checks a provider, keeps the release it found as pending, downloads it,
// verifies its digest and Ed25519 signature, installs it and relaunches. It tells the page how far it got
// through application events (updater:available, updater:download-started, updater:progress {written,
// total}, updater:verifying, updater:installing, updater:ready, updater:error {stage, message}).
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "internal/updatesign/updatesign.hpp"
#include "platform/events.hpp"
#include "platform/logger.hpp"
#include "update/installer.hpp"
#include "update/provider.hpp"

namespace qb::update {

// The error of downloadAndInstall when no check has found a release.
inline constexpr std::string_view kNoPendingRelease = "no pending release";

// States as texts: "idle", "checking", "downloading", "verifying", "installing", "ready".
inline constexpr std::string_view kIdle = "idle", kChecking = "checking", kDownloading = "downloading",
                                  kVerifying = "verifying", kInstalling = "installing", kReady = "ready";
bool isBusyState(std::string_view state);

struct UpdaterOptions {
  std::string currentVersion;
  std::shared_ptr<Provider> provider;
  std::string publicKeyPem;
  std::string platform;
  std::string arch;
  std::shared_ptr<Installer> installer;
  Events* events = nullptr;  // may be null
  Logger* log = nullptr;     // may be null
};

class Updater {
 public:
  // Fails when an option is missing or the public key is not an Ed25519 key.
  static Result<std::unique_ptr<Updater>> configure(UpdaterOptions options);
  ~Updater();

  std::string state() const;
  // Asks the provider. While an update is being installed the pending release is answered instead.
  Result<std::optional<Release>> check(Clock::time_point deadline);
  std::optional<Release> pending() const;
  // Downloads, verifies and installs the pending release; kNoPendingRelease when there is none.
  Status downloadAndInstall();
  // Starts the installed version in place of this process.
  Status relaunch();
  // Stops a running check or download with "canceled"; the updater is not used afterwards.
  void cancel() { cancel_ = true; }

 private:
  explicit Updater(UpdaterOptions options, updatesign::PublicKey key);
  Status runInstall(const Release& release);
  Status fetchAndCheck(const Release& release, const std::filesystem::path& package);
  void setState(std::string_view s);
  void emit(const std::string& name, const nlohmann::json& data = nullptr);
  Status failed(std::string_view stage, Error error);

  UpdaterOptions opt_;
  updatesign::PublicKey key_;
  std::mutex checkMu_;     // one check at a time
  std::mutex installMu_;   // one install at a time
  mutable std::mutex mu_;  // state and pending
  std::string state_{kIdle};
  std::optional<Release> pending_;
  std::atomic<bool> cancel_{false};
};

}  // namespace qb::update
