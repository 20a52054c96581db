#pragma once
// The built web client compiled into the program, rooted at the folder that holds index.html and
// ui-manifest.json ("index.html", "assets/index-1a2b.js"). Generated at build time (main/embed.cmake).
#include <span>

#include "liveui/embedded.hpp"

namespace qb {

std::span<const EmbeddedFile> compiledWebClient();

}  // namespace qb
