// routeFromURL on arbitrary input: never crashes, and every accepted route is a clean in-app path
// that maps to itself when written as a link again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "links/route.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Most inputs would never get past the scheme: the first byte chooses whether to write it first.
  std::string url(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] % 2 == 0) url = "quillbank://" + url.substr(1);
  auto route = qb::routeFromURL(url);
  if (!route) return 0;

  if (route->empty() || (*route)[0] != '/') std::abort();
  std::string_view path(*route);
  path = path.substr(1, path.find_first_of("?#") - 1);
  if (path.empty() || path.front() == '/' || path.back() == '/') std::abort();
  if (path.find_first_of(std::string_view("\\ \t\r\n", 5)) != std::string_view::npos) std::abort();
  if (path.find("//") != std::string_view::npos) std::abort();
  for (std::string_view dots : {"/../", "/./"}) {
    if (("/" + std::string(path) + "/").find(dots) != std::string::npos) std::abort();
  }
  if (qb::routeFromURL("quillbank://" + route->substr(1)) != route) std::abort();
  return 0;
}
