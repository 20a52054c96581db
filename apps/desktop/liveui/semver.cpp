/*
 * Splits version texts into numbers and orders them. versionNewer parses both sides and compares
 * field by field, so a text that cannot be parsed still takes part, as the lowest numbers
 * possible.
 */
#include "liveui/semver.hpp"

#include <charconv>
#include <optional>

namespace qb {
namespace {

// Digits only (leading zeros allowed), no sign; none on overflow.
std::optional<std::int64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // from_chars would accept a leading minus, so this loop has to refuse it first.
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

Semver parseSemver(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  Semver out;
  // The build is cut off before the dash is looked for, so a dash after the plus never starts a
  // pre-release. 1.4.0-rc.2+7 gives build 7, then pre "rc.2", leaving 1.4.0 to split.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto b = text.substr(plus + 1);
    if (b.starts_with('+')) b.remove_prefix(1);
    bool negative = b.starts_with('-');
    if (negative) b.remove_prefix(1);
    auto n = number(b);
    out.build = (n && !negative) ? *n : 0;
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    out.pre = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  // At most three parts; the third keeps any further dots (and then fails as a number).
  std::string_view parts[3];
  std::size_t count = 0;
  while (count < 2) {
    auto dot = text.find('.');
    if (dot == std::string_view::npos) break;
    parts[count++] = text.substr(0, dot);
    text = text.substr(dot + 1);
  }
  parts[count++] = text;
  std::int64_t* fields[] = {&out.major, &out.minor, &out.patch};
  for (std::size_t i = 0; i < count; ++i) {
    auto n = number(parts[i]);
    if (!n) return Semver{};
    *fields[i] = *n;
  }
  return out;
}

bool versionNewer(std::string_view a, std::string_view b) {
  Semver x = parseSemver(a), y = parseSemver(b);
  if (x.major != y.major) return x.major > y.major;
  if (x.minor != y.minor) return x.minor > y.minor;
  if (x.patch != y.patch) return x.patch > y.patch;
  if (x.pre == y.pre) return x.build > y.build;
  if (x.pre.empty()) return true;
  if (y.pre.empty()) return false;
  return x.pre > y.pre;
}

}  // namespace qb
