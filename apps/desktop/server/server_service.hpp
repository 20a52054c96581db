#pragma once
// ServerService: which Quillbank server the app talks to. Get answers the stored origin; Set checks
// a typed address, stores it and switches the live UI over to it.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/logger.hpp"
#include "server/liveui_link.hpp"

namespace qb {

inline constexpr std::string_view kNoDataFolderMessage = "The app could not find its data folder";
inline constexpr std::string_view kNotSavedMessage = "The address could not be saved";

// The UI data folder when the live UI is off: <config folder>/Quillbank/ui.
std::filesystem::path defaultLiveUIDir();

class ServerService {
 public:
  // liveUIDir is asked for the UI data folder when the live UI has none; empty means none.
  explicit ServerService(LiveUILink& ui, std::function<std::filesystem::path()> liveUIDir = defaultLiveUIDir,
                         Logger* log = nullptr);

  // The stored origin, read from server.json on every call; empty when none is chosen.
  std::string Get();
  // Checks and stores a new server. The error's text is a sentence for the user; a failed Set
  // changes neither the file nor the live UI.
  Status Set(const std::string& address);

 private:
  std::filesystem::path dataDir();

  LiveUILink& ui_;
  std::function<std::filesystem::path()> liveUIDir_;
  Logger* log_;
};

// ServerService.Get and ServerService.Set for the page.
void registerServerService(ServiceRegistry& registry, ServerService& server);

}  // namespace qb
