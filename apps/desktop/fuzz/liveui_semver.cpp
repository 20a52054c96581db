// Version texts: parsing never fails loudly and "newer" is a strict order (never both ways, never
// against itself, transitive).
#include <cstdint>
#include <string_view>

#include "fuzz/check.hpp"
#include "liveui/semver.hpp"

using qb::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto first = in.find('\n');
  auto a = in.substr(0, first);
  auto rest = first == std::string_view::npos ? std::string_view() : in.substr(first + 1);
  auto second = rest.find('\n');
  auto b = rest.substr(0, second);
  auto c = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);

  auto pa = qb::parseSemver(a);
  check(pa.major >= 0 && pa.minor >= 0 && pa.patch >= 0 && pa.build >= 0);
  check(!qb::versionNewer(a, a));
  bool ab = qb::versionNewer(a, b), ba = qb::versionNewer(b, a);
  check(!(ab && ba));
  if (ab && qb::versionNewer(b, c)) check(qb::versionNewer(a, c));
  return 0;
}
