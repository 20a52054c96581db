#include "server/server_service.hpp"
#include "bridge/bind.hpp"

#include <chrono>
#include <system_error>

#include "platform/paths.hpp"
#include "server/address.hpp"
#include "server/probe.hpp"
#include "server/server_file.hpp"

namespace qb {
namespace fs = std::filesystem;

fs::path defaultLiveUIDir() { return appConfigDir() / "ui"; }

ServerService::ServerService(LiveUILink& ui, std::function<fs::path()> liveUIDir, Logger* log)
    : ui_(ui), liveUIDir_(std::move(liveUIDir)), log_(log) {}

fs::path ServerService::dataDir() {
  auto dir = ui_.dataDir();
  if (dir.empty() && liveUIDir_) dir = liveUIDir_();
  return dir;
}

std::string ServerService::Get() {
  auto dir = dataDir();
  if (dir.empty()) return {};
  return loadServer(dir);
}

Status ServerService::Set(const std::string& address) {
  auto origin = normalizeServer(address);
  if (!origin) return std::unexpected(origin.error());

  std::string why;
  if (auto probed = probeServer(std::chrono::steady_clock::now() + std::chrono::seconds(10), *origin, &why); !probed) {
    if (log_) log_->info("server: check failed", {{"origin", *origin}, {"error", why}});
    return probed;
  }

  auto dir = dataDir();
  if (dir.empty()) return fail(std::string(kNoDataFolderMessage));
  {
    auto fetching = ui_.lockFetch();
    if (auto saved = saveServer(dir, *origin); !saved) {
      if (log_) log_->warn("server: save failed", {{"error", saved.error().message}});
      return fail(std::string(kNotSavedMessage));
    }
    // Copies installed from the old server are no longer chosen; the next prune removes them.
    std::error_code ec;
    fs::remove(dir / "current", ec);
    fs::remove(dir / "previous", ec);
    ui_.setBase(*origin);
  }
  if (!ui_.dataDir().empty()) ui_.checkInBackground();
  return {};
}

void registerServerService(ServiceRegistry& registry, ServerService& server) {
  bind(registry, "ServerService", "Get", [&server] { return server.Get(); });
  bind(registry, "ServerService", "Set", [&server](const std::string& address) { return server.Set(address); });
}

}  // namespace qb
