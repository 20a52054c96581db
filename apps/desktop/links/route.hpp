#pragma once
// quillbank:// links → in-app routes. Only the pages listed here may be opened from outside.
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// "quillbank://projects/12/board?x#y" → "/projects/12/board?x#y"; nothing when the link is malformed
// or leads to a page that links may not open.
std::optional<std::string> routeFromURL(std::string_view url);

}  // namespace qb
