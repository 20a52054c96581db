#pragma once
// UpdateService: the shell's own updates from the signed release feed, checked in the background and on
// request, installed with a restart. Development builds never update.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include "base/version.hpp"

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/events.hpp"
#include "platform/logger.hpp"
#include "update/installer.hpp"
#include "update/updater.hpp"

namespace qb {

struct UpdateInfo {
  bool found = false;
  std::string version;
  std::string notes;
  bool operator==(const UpdateInfo&) const = default;
};
nlohmann::json toJson(const UpdateInfo& info);

inline constexpr std::string_view kUpdatesOff = "updates are turned off in this build";
inline constexpr std::string_view kUpdateServerUnreachable = "could not reach the update server";

struct UpdateConfig {
  std::string version;       // the shell's own; "0.0.0-dev" marks a development build
  std::string feedBase;      // updateBaseURL: the built-in server's API base
  std::string publicKeyPem;  // updatePublicKey
  std::string platform = "linux";
  std::string arch;  // empty: the running processor ("amd64", "arm64")
  // Empty: the running program's folder. The exec function replaces the process on relaunch.
  std::optional<update::InstallLocation> location;
  update::ExecFn exec = update::execProgram;
  std::chrono::milliseconds firstCheck = std::chrono::seconds(15);
  std::chrono::milliseconds checkInterval = std::chrono::hours(6);
  std::chrono::milliseconds checkDeadline = std::chrono::seconds(30);
};

// The version, feed base and key compiled into this build.
UpdateConfig compiledUpdateConfig();

class UpdateService {
 public:
  explicit UpdateService(UpdateConfig config = compiledUpdateConfig());
  ~UpdateService();
  // Ends the background loop and any download; called before the application goes away.
  void stop();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Configures the updater and starts the background checks; call once at start-up, before the page runs.
  void start(Logger& log, Events& events);

  std::string Version() const;
  Result<UpdateInfo> CheckForUpdates();
  UpdateInfo PendingUpdate() const;
  // Returns only on failure: on success the process is replaced by the new version.
  Status InstallAndRestart();

  bool enabled() const { return enabled_; }
  // The updater's state text ("" while updates are off).
  std::string updaterState() const;

 private:
  void loop(const std::stop_token& stop);

  UpdateConfig config_;
  Logger* log_ = nullptr;
  Events* events_ = nullptr;
  bool enabled_ = false;
  std::unique_ptr<update::Updater> updater_;

  mutable std::mutex mu_;  // pending
  UpdateInfo pending_;

  std::mutex loopMu_;
  std::condition_variable_any loopCv_;
  std::jthread loop_;
};

// UpdateService.Version, CheckForUpdates, PendingUpdate and InstallAndRestart for the page.
void registerUpdateService(ServiceRegistry& registry, UpdateService& updates);

}  // namespace qb
