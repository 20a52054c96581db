#pragma once
// The shell's version, compiled in from the build's QUILLBANK_VERSION (generated: base/version.cpp.in).
#include <string_view>

namespace qb {

// What a development build calls itself; in it the updater and the live UI fetch are off.
inline constexpr std::string_view kDevVersion = "0.0.0-dev";

std::string_view shellVersion();

}  // namespace qb
