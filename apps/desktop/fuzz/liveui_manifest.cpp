// Manifest texts: decoding never fails loudly, a manifest that validates only names files inside its
// folder, and cleaned release notes keep to their limits.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.hpp"
#include "liveui/manifest.hpp"
#include "liveui/text.hpp"

using qb::fuzz::check;

// Input that does not decode ends the run quietly; the properties below apply only to what the
// decoder accepts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto m = qb::decodeManifest(in);
  if (!m) return 0;
  // A manifest that fails validation is not skipped altogether: its releases are still cleaned and
  // checked below.
  if (m->validate()) {
    check(qb::isLiveVersion(m->version) && m->version.find('/') == std::string::npos);
    check(!m->files.empty() && m->files.size() <= qb::kMaxManifestFiles);
    bool index = false;
    for (const auto& f : m->files) {
      check(!f.path.empty() && f.path.front() != '/' && f.path.back() != '/');
      check(f.path.find('\0') == std::string::npos && f.path.find('\\') == std::string::npos);
      // The parent folder is looked for as the whole path, at the start, in the middle and at the
      // end. A name such as "a..b" is allowed.
      check(f.path != ".." && !f.path.starts_with("../") && f.path.find("/../") == std::string::npos &&
            !f.path.ends_with("/.."));
      check(f.size >= 0 && f.size <= qb::kMaxManifestFileSize && f.sha256.size() == 64);
      index = index || f.path == "index.html";
    }
    check(index);
  }
  auto releases = qb::cleanReleases(m->releases);
  check(releases.size() <= 20);
  for (const auto& r : releases) {
    check(qb::isLiveVersion(r.version));
    check(!r.notes.empty() && r.notes.size() <= 20);
    for (const auto& n : r.notes) {
      check(!n.empty() && qb::liveui::trimSpace(n) == n);
      // Cutting to 500 code points must change nothing. Comparing with 500 bytes would be wrong,
      // as a note in a multi-byte script may be longer than that.
      check(qb::liveui::firstCodePoints(n, 500).size() == n.size());
    }
  }
  (void)qb::toJson(releases).dump();
  return 0;
}
