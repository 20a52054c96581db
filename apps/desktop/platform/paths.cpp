/*
 * Works out the per-user folders from the environment, read anew on each call; no folder is
 * created here.
 */
#include "platform/paths.hpp"

#include <cstdlib>

namespace qb {
namespace {
std::filesystem::path xdg(const char* var, const char* fallback) {
  // A relative value counts as unset, as the XDG base directory specification asks; the result
  // would otherwise depend on the working directory.
  if (const char* v = std::getenv(var); v && *v && std::filesystem::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / fallback;
}
}  // namespace

std::filesystem::path userConfigDir() { return xdg("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path userDataDir() { return xdg("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path userCacheDir() { return xdg("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path appConfigDir() { return userConfigDir() / "Quillbank"; }

}  // namespace qb
