// settingsURL on arbitrary input: never crashes, always answers a settings address whose section
// is well formed, and that section maps to the same address again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "windowservice/window_service.hpp"

namespace {
bool wellFormedSection(std::string_view s) {
  if (s.empty() || s.front() == '-' || s.front() == '/' || s.back() == '-' || s.back() == '/') return false;
  char prev = 0;
  for (char c : s) {
    bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && c != '-' && c != '/') return false;
    if (!word && (prev == '-' || prev == '/')) return false;
    prev = c;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view path(reinterpret_cast<const char*>(data), size);
  std::string url = qb::settingsURL(path);
  constexpr std::string_view prefix = "/?window=settings#/settings/";
  if (!url.starts_with(prefix)) std::abort();
  std::string section = url.substr(prefix.size());
  if (!wellFormedSection(section)) std::abort();
  if (qb::settingsURL("/settings/" + section) != url) std::abort();
  return 0;
}
