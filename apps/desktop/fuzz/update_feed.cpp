// The release feed and the update key on arbitrary input: never crashes, and a release that is
// accepted always names a version and an http(s) artifact that fits the running system.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/updatesign/updatesign.hpp"
#include "update/feed.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)qb::updatesign::ParsePublicKey(text);

  auto r = qb::update::parseRelease(
      text, "https://updates.example.com/api/v1/desktop/updates/linux/amd64?version=0.0.0", "linux", "amd64");
  if (!r) return 0;
  if (r->version.empty()) std::abort();
  const auto& a = r->artifact;
  if (!a.url.starts_with("http://") && !a.url.starts_with("https://")) std::abort();
  if (!qb::update::platformMatches("linux", a.platform) || !qb::update::archMatches("amd64", a.arch)) std::abort();
  if (a.digestAlgo != "sha256" && a.digestAlgo != "sha512") std::abort();
  if (!a.digest.empty() && a.digest.size() != (a.digestAlgo == "sha256" ? 32u : 64u)) std::abort();
  return 0;
}
