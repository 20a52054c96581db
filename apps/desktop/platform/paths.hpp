#pragma once
// The per-user folders (XDG on Linux). The app's own folders are "<base>/Quillbank".
#include <filesystem>

namespace qb {

std::filesystem::path userConfigDir();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path userDataDir();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path userCacheDir();   // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path appConfigDir();   // userConfigDir()/Quillbank

}  // namespace qb
