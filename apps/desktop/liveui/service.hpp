#pragma once
// LiveUIService, the page's view of the live UI, and the one constructor start-up calls.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "liveui/embedded.hpp"
#include "liveui/live_ui.hpp"
#include "liveui/manifest.hpp"
#include "platform/assets.hpp"

namespace qb {

struct LiveUIStatus {
  std::string uiVersion;
  std::string source;  // "live" or "embedded"
  std::string shellVersion;
  int desktopApi = kDesktopApi;
};

// How the shell's About names both versions, worded as the web client's About page words them:
// "Shell 1.4.0 · Web client 0.19.0 (embedded)".
std::string aboutVersion(const LiveUIStatus& status);

struct LiveUICheck {
  std::string version;  // empty when none
  bool ready = false;   // a reload would switch to version
  std::vector<LiveUIRelease> notes;
};

nlohmann::json toJson(const LiveUIStatus& status);
nlohmann::json toJson(const LiveUICheck& check);

class LiveUIService {
 public:
  explicit LiveUIService(std::shared_ptr<LiveUI> ui) : ui_(std::move(ui)) {}

  LiveUIStatus Status() const;
  // Checks the server now (no event); cancel may be null.
  Result<LiveUICheck> Check(const std::atomic<bool>* cancel = nullptr);
  // The served version has booted; the argument is not consulted.
  void Ready(const std::string& version);

  LiveUI& ui() { return *ui_; }
  const std::shared_ptr<LiveUI>& shared() const { return ui_; }

 private:
  std::shared_ptr<LiveUI> ui_;
};

// LiveUIService.Status / Check / Ready for the page.
void registerLiveUIService(ServiceRegistry& registry, LiveUIService& service);

struct LiveUISetup {
  std::string shellVersion{kDevBuildVersion};
  // server/'s loadServer: the stored origin for a UI data folder.
  std::function<std::string(const std::filesystem::path& uiDir)> loadServer;
  // FRONTEND_DEVSERVER_URL; non-empty selects the development set-up (the live UI is off).
  std::string devServerURL;
};

struct LiveUIParts {
  std::shared_ptr<LiveUI> ui;  // also the server switch's LiveUILink
  std::unique_ptr<LiveUIService> service;
  std::shared_ptr<AssetHandler> handler;
};

// With a built-in tree and a UI data folder (and no development server), the live UI manager is itself
// the handler. Otherwise the live UI is off and the handler serves the built-in tree as plain files;
// the platform forwards to the development server when one is named.
LiveUIParts newLiveUIService(const EmbeddedTree* builtIn, const LiveUISetup& setup);

}  // namespace qb
