#include "server/server_service.hpp"
#include "bridge/bind.hpp"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "base/files.hpp"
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
    auto store = ui_.lockStore();
    // Copies installed from the old server are no longer chosen (the next prune removes them). They go
    // before server.json changes, so that no crash leaves one server's copy serving the other.
    // Each is moved aside under a temporary name, which start-up removes should the process end here.
    std::vector<std::pair<fs::path, fs::path>> aside;
    for (const char* name : {"current", "previous"}) {
      auto tmp = dir / (std::string(name) + ".tmp-" + randomHex());
      if (::rename((dir / name).c_str(), tmp.c_str()) == 0) aside.emplace_back(dir / name, tmp);
    }
    std::error_code ec;
    if (auto saved = saveServer(dir, *origin); !saved) {
      if (log_) log_->warn("server: save failed", {{"error", saved.error().message}});
      // The old server stays, and with it its copies.
      for (const auto& [name, tmp] : aside) fs::rename(tmp, name, ec);
      return fail(std::string(kNotSavedMessage));
    }
    for (const auto& [name, tmp] : aside) fs::remove(tmp, ec);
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
