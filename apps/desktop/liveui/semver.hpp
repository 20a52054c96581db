#pragma once
// Version texts as the live UI and the updater compare them: major.minor.patch, an optional
// pre-release after "-" and an optional build number after "+" (1.4.0-rc.2+7).
#include <cstdint>
#include <string>
#include <string_view>

namespace qb {

struct Semver {
  std::string pre;  // pre-release text, empty when none
  std::int64_t build = 0;
  std::int64_t major = 0, minor = 0, patch = 0;
  bool operator==(const Semver&) const = default;
};

// A text that does not parse gives 0.0.0 with no pre-release and build 0.
Semver parseSemver(std::string_view text);

// True when a is strictly newer than b. A release is newer than its pre-releases; pre-releases compare
// in plain byte order (so rc.2 is newer than rc.10); equal versions are ordered by build number.
bool versionNewer(std::string_view a, std::string_view b);

}  // namespace qb
