#pragma once
// ui-manifest.json: the web client's version, the desktop interface level it needs, every file with
// its size and SHA-256, and release notes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace qb {

struct LiveUIRelease {
  std::string version;
  std::vector<std::string> notes;
  bool operator==(const LiveUIRelease&) const = default;
};

struct LiveManifestFile {
  std::string path;    // relative, "/"-separated
  std::string sha256;  // 64 hexadecimal digits, either case
  std::int64_t size = 0;
};

struct LiveManifest {
  std::string version;
  std::int64_t desktopApi = 0;
  std::vector<LiveManifestFile> files;
  std::vector<LiveUIRelease> releases;

  // The first failed check: "bad version %q", "bad file count %d", "unsafe path %q",
  // "bad size for %q", "bad sha256 for %q", "manifest has no index.html".
  Status validate() const;
};

inline constexpr std::size_t kMaxManifestFiles = 2000;
inline constexpr std::int64_t kMaxManifestFileSize = 20 * 1024 * 1024;

// The version pattern: 1 to 64 letters, digits, ".", "_", "+" or "-", the first a letter or digit. A text
// outside it is never used as a folder name.
bool isLiveVersion(std::string_view v);

// Reads a manifest; member names match without regard to case and other members are ignored. The
// error text is the decoder's message.
Result<LiveManifest> decodeManifest(std::string_view text);

// Release notes fit to show: at most 20 releases with a valid version, at most 20 non-blank notes each
// (trimmed, cut to 500 code points); releases left without notes are dropped.
std::vector<LiveUIRelease> cleanReleases(const std::vector<LiveUIRelease>& releases);

nlohmann::json toJson(const LiveUIRelease& release);
nlohmann::json toJson(const std::vector<LiveUIRelease>& releases);

}  // namespace qb
