#pragma once
// The release feed: what the update server answers for one platform and processor, and the choice of
// the artifact that fits the running system.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"

namespace qb::update {

// The most of a feed answer that is read.
inline constexpr std::size_t kMaxFeedBytes = 8 * 1024 * 1024;

struct Artifact {
  std::string url;       // absolute http(s)
  std::string filename;  // default: the URL's last path element
  std::string filetype;  // default: from the file name ("tar.gz", "zip", ...)
  std::optional<std::uint64_t> size;
  std::string platform, arch;
  std::string digestAlgo = "sha256";
  std::string digest;  // raw bytes; empty when the feed gives none
  std::string signatureAlgo;
  std::string signature;  // raw bytes; empty when the feed gives none
};

struct Release {
  std::string version;  // without a leading "v"
  std::string channel, name, notes, publishedAt;
  nlohmann::json metadata;
  Artifact artifact;
};

// The feed address for a platform and processor: "{{platform}}", "{{arch}}" and "{{version}}" are
// filled in; without a version placeholder the version goes into the query parameter "version".
Result<std::string> feedAddress(std::string_view feedTemplate, std::string_view platform, std::string_view arch,
                                std::string_view version);

// A successful (2xx, not 204) feed body read from feedUrl; relative artifact addresses resolve against it.
// Fails when the body is no usable release or no artifact fits platform and arch.
Result<Release> parseRelease(std::string_view body, const std::string& feedUrl, std::string_view platform,
                             std::string_view arch);

// Names compared without regard to case; an empty name on the artifact's side fits anything.
bool platformMatches(std::string_view running, std::string_view artifact);
bool archMatches(std::string_view running, std::string_view artifact);

// The processor name used in feed addresses for a machine name from uname ("x86_64" -> "amd64").
std::string canonicalArch(std::string_view machine);

// ref resolved against base (RFC 3986); fails unless the result is http or https.
Result<std::string> resolveUrl(const std::string& base, const std::string& ref);

}  // namespace qb::update
