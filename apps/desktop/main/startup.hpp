#pragma once
// The portable parts of start-up: the command line rule, the application options and the menu.
#include <functional>
#include <string>

#include "platform/application.hpp"
#include "platform/menu.hpp"

namespace qb {

inline constexpr const char* kAppName = "Quillbank";
inline constexpr const char* kAppDescription = "Your agency, in one place.";
inline constexpr const char* kOpenSettingsEvent = "quillbank:open-settings";

// Exactly one argument, and it is "--version".
bool isVersionRequest(int argc, const char* const* argv);

// The application menu: the app's own submenu (About, "Settings…" on CmdOrCtrl+, which calls
// openSettings, Services, Hide, Hide Others, Show All, Quit), then File, Edit, View, Window, Help.
Menu appMenu(const std::string& appName, std::function<void()> openSettings);

}  // namespace qb
