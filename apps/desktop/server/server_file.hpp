#pragma once
// server.json: the chosen server origin, kept in the app's config folder beside the UI data folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb {

// The built-in default server's API base (the update feed's base too); empty when the build has none.
std::string_view updateBaseURL();

// server.json in the parent folder of uiDir.
std::filesystem::path serverFile(const std::filesystem::path& uiDir);

// The stored origin; empty when none is chosen or the file cannot be read as a JSON object. Without
// a server.json but with a `current` file in uiDir (installed by a shell that knew no server choice),
// the origin of defaultBase becomes the server and is written down.
std::string loadServer(const std::filesystem::path& uiDir, std::string_view defaultBase);
std::string loadServer(const std::filesystem::path& uiDir);  // defaultBase = updateBaseURL()

// {"url":origin} on one line, owner-only, written atomically; the folder is created (0755) if missing.
Status saveServer(const std::filesystem::path& uiDir, const std::string& origin);

}  // namespace qb
