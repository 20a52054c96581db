/*
 * Connects the live UI manager to the application: it picks who serves the web client and exposes
 * status, update check and boot confirmation to the page as bridge calls. newLiveUIService builds
 * one manager, which the service shares, and returns it with the asset handler. With live updates
 * possible, the manager is itself the handler; otherwise it stays off and the built-in tree is
 * served as plain files.
 */
#include "liveui/service.hpp"
#include "bridge/bind.hpp"

#include "liveui/assets.hpp"
#include "liveui/semver.hpp"

namespace qb {
namespace {

// The built-in tree as plain files, for the development set-up: no page global, no supervision.
class BuiltInAssets final : public AssetHandler {
 public:
  explicit BuiltInAssets(const EmbeddedTree* tree) : tree_{{}, tree} {}

  AssetResponse serve(const AssetRequest& request) override {
    auto r = respond(request);
    // Dropped after the full response is built, so a HEAD reply keeps the status and headers of
    // the matching GET.
    if (request.method == "HEAD") r.body.reset();
    return r;
  }
  std::optional<AssetResponse> serveFromMemory(const AssetRequest& request) override { return serve(request); }

 private:
  AssetResponse respond(const AssetRequest& request) {
    using namespace liveui;
    if (request.method != "GET" && request.method != "HEAD") {
      auto r = errorResponse(405, "method not allowed");
      r.headers.emplace_back("Allow", "GET, HEAD");
      return r;
    }
    auto name = cleanPath(request.path);
    auto file = openFile(tree_, name);
    // A missing name whose last segment has no dot is taken as a page route and gets index.html:
    // "settings/profile" does, while a missing "js/app.js" stays a 404. Without a slash, rfind
    // gives npos and npos + 1 wraps to 0, so the whole name is tested.
    if (!file && name.substr(name.rfind('/') + 1).find('.') == std::string::npos) {
      name = "index.html";
      file = openFile(tree_, name);
    }
    if (!file) return errorResponse(404, "404 page not found");
    return serveContent(request, name, contentType(name), std::move(file));
  }

  liveui::FileTree tree_;
};

}  // namespace

nlohmann::json toJson(const LiveUIStatus& s) {
  return {
      {"uiVersion", s.uiVersion}, {"source", s.source}, {"shellVersion", s.shellVersion}, {"desktopApi", s.desktopApi}};
}

nlohmann::json toJson(const LiveUICheck& c) {
  return {{"version", c.version}, {"ready", c.ready}, {"notes", toJson(c.notes)}};
}

LiveUIStatus LiveUIService::Status() const {
  return {ui_->running(), ui_->live() ? "live" : "embedded", ui_->shellVersion(), kDesktopApi};
}

Result<LiveUICheck> LiveUIService::Check(const std::atomic<bool>* cancel) {
  if (ui_->off()) return fail("live UI is not available");
  if (auto checked = ui_->check(cancel); !checked) return std::unexpected(checked.error());
  LiveUICheck out;
  auto running = ui_->running();
  out.notes = ui_->notesSince(running);
  // Reads the stored pointer instead of check's result, so a version installed earlier but not yet
  // running is still reported. With 1.4.0 running and a usable 1.5.0 in current, the answer is
  // 1.5.0 and ready; otherwise version keeps its default.
  auto current = ui_->readFile("current");
  if (ui_->usable(current) && versionNewer(current, running)) {
    out.version = current;
    out.ready = true;
  }
  return out;
}

std::string aboutVersion(const LiveUIStatus& status) {
  return "Shell " + status.shellVersion + " · Web client " + status.uiVersion + " (" + status.source + ")";
}

void LiveUIService::Ready(const std::string&) { ui_->ready(); }

// The handlers hold the service by reference, so it must outlive every call made through the
// registry.
void registerLiveUIService(ServiceRegistry& registry, LiveUIService& service) {
  bind(registry, "LiveUIService", "Status", [&service] { return toJson(service.Status()); });
  bind(registry, "LiveUIService", "Check", [&service]() -> Result<nlohmann::json> {
    QB_TRY_ASSIGN(auto checked, service.Check());
    return toJson(checked);
  });
  bind(registry, "LiveUIService", "Ready",
       [&service](const Loose<std::string>& version) { service.Ready(version.value); });
}

LiveUIParts newLiveUIService(const EmbeddedTree* builtIn, const LiveUISetup& setup) {
  LiveUIParts parts;
  if (setup.devServerURL.empty() && builtIn) {
    if (auto dir = liveUIDir(); dir) {
      LiveUIOptions o;
      o.dir = *dir;
      o.embedded = builtIn;
      o.shellVersion = setup.shellVersion;
      if (setup.loadServer) o.base = setup.loadServer(*dir);
      parts.ui = std::make_shared<LiveUI>(std::move(o));
      parts.handler = parts.ui;
    }
  }
  // Reached with a development server, no built-in tree or no data folder. The empty dir turns the
  // manager off, so Check fails while Status still answers.
  if (!parts.ui) {
    LiveUIOptions o;
    o.shellVersion = setup.shellVersion;
    parts.ui = std::make_shared<LiveUI>(std::move(o));
    parts.handler = std::make_shared<BuiltInAssets>(builtIn);
  }
  parts.service = std::make_unique<LiveUIService>(parts.ui);
  return parts;
}

}  // namespace qb
