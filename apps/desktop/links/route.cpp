/*
 * Turns a custom-scheme URL into an in-app path in steps, each of which can reject it: scheme,
 * path without outer slashes, forbidden characters, segments, allowed pages. These checks look at
 * the path alone; the query and fragment are appended to the result as they came.
 */
#include "links/route.hpp"

#include <array>
#include <cctype>

namespace qb {
namespace {

constexpr std::string_view kScheme = "quillbank://";
constexpr std::array<std::string_view, 4> kLinkRoutes = {"invite", "reset-password", "verify_email",
                                                         "settings/gitea/callback"};
constexpr std::array<std::string_view, 3> kLinkPrefixes = {"projects/", "incidents/", "proposals/"};

// Only the url side is folded, so kScheme must stay in lower case.
bool startsWithSchemeAnyCase(std::string_view url) {
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  return true;
}

bool segmentsAreClean(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    auto segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::optional<std::string> routeFromURL(std::string_view url) {
  if (!startsWithSchemeAnyCase(url)) return std::nullopt;
  auto rest = url.substr(kScheme.size());

  auto cut = rest.find_first_of("?#");
  auto path = rest.substr(0, cut);
  auto tail = cut == std::string_view::npos ? std::string_view() : rest.substr(cut);

  auto first = path.find_first_not_of('/');
  if (first == std::string_view::npos) return std::nullopt;
  path = path.substr(first, path.find_last_not_of('/') - first + 1);

  if (path.find_first_of(std::string_view("\\ \t\r\n", 5)) != std::string_view::npos) return std::nullopt;
  if (!segmentsAreClean(path)) return std::nullopt;

  bool allowed = false;
  for (auto r : kLinkRoutes) allowed = allowed || path == r;
  // The prefixes end in a slash and outer slashes are gone, so "projects" fails and "projects/12"
  // passes.
  for (auto p : kLinkPrefixes) allowed = allowed || path.starts_with(p);
  if (!allowed) return std::nullopt;

  std::string route = "/";
  route += path;
  route += tail;
  return route;
}

}  // namespace qb
