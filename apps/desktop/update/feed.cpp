/*
 * Turns a feed template into a request address and a feed answer into a Release with the one
 * artifact that fits the running system. parseRelease checks the release members first, then walks
 * the artifact list and hands the first match to readArtifact, which resolves its address, fills
 * in defaults and decodes digest and signature. Failures travel up as error results, and JSON is
 * parsed in the non-throwing mode. Nothing is downloaded or verified here, and no state is kept
 * between calls.
 */
#include "update/feed.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <regex>

#include "liveui/text.hpp"
#include "net/curl_url.hpp"
#include "platform/base64.hpp"

namespace qb::update {
using liveui::quote;
namespace {

using json = nlohmann::json;

using net::CurlText;
using net::CurlUrl;

// libcurl allocates the text it returns, so raw goes straight into an owner and is copied out
// before that owner ends. A part that the URL lacks is an error too.
Result<std::string> urlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(u, part, &raw, flags) != CURLUE_OK) return fail("bad url");
  CurlText text(raw);
  return std::string(text.get());
}

// A member that must be a text when present.
Result<std::string> text(const json& obj, const char* key, std::string_view where) {
  // Missing, null and "" all come back as an empty text, so callers test for empty() and need not
  // tell them apart. Any other type is an error that names the member.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::string();
  if (!it->is_string()) return fail(std::string(where) + " member \"" + key + "\" is not a text");
  return it->get<std::string>();
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains the placeholder is
  // not expanded again. from must not be empty, or the loop would not end.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

std::string fileTypeOf(std::string_view filename) {
  std::string name = lowerAscii(filename);
  // Double endings are tried first, since the last dot alone would turn "app.tar.gz" into "gz".
  // The + 1 skips the leading dot.
  for (const char* multi : {".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"})
    if (name.ends_with(multi)) return std::string(multi + 1);
  auto dot = name.rfind('.');
  // Names such as ".profile", "readme" and "app." have no type.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
  return name.substr(dot + 1);
}

Result<std::string> lastPathElement(const std::string& url) {
  CurlUrl u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return fail("bad url");
  // Only the path is read, so a query never ends up in the file name, and it is decoded before the
  // last slash is looked for: ".../pkg%20one.zip?x=1" gives "pkg one.zip".
  auto path = urlPart(u.get(), CURLUPART_PATH, CURLU_URLDECODE);
  if (!path) return path;
  auto slash = path->rfind('/');
  return slash == std::string::npos ? *path : path->substr(slash + 1);
}

Result<std::string> decodeBase64Member(const json& obj, const char* key) {
  auto raw = text(obj, key, "artifact");
  if (!raw) return raw;
  if (raw->empty()) return std::string();
  auto bytes = base64Decode(*raw);
  if (!bytes) return fail(std::string("artifact ") + key + " is not Base64");
  return bytes;
}

// The order matters: the file name may come from the resolved URL, and the file type may come from
// the file name.
Result<Artifact> readArtifact(const json& a, const std::string& feedUrl) {
  Artifact out;
  auto url = text(a, "url", "artifact");
  if (!url) return std::unexpected(url.error());
  if (url->empty()) return fail("artifact has no url");
  auto abs = resolveUrl(feedUrl, *url);
  if (!abs) return fail("artifact url " + quote(*url) + ": " + abs.error().message);
  out.url = *abs;

  auto filename = text(a, "filename", "artifact");
  if (!filename) return std::unexpected(filename.error());
  if (filename->empty()) {
    auto last = lastPathElement(out.url);
    if (!last) return fail("artifact url " + quote(out.url) + ": bad url");
    *filename = *last;
  }
  out.filename = *filename;
  auto filetype = text(a, "filetype", "artifact");
  if (!filetype) return std::unexpected(filetype.error());
  out.filetype = filetype->empty() ? fileTypeOf(out.filename) : lowerAscii(*filetype);

  if (auto it = a.find("size"); it != a.end() && !it->is_null()) {
    // A fraction such as 12.0 is refused as well. A value above the signed 64-bit range turns
    // negative in this test and is refused with it.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0) return fail("artifact size is not a whole number");
    out.size = it->get<std::uint64_t>();
  }
  // parseRelease has already checked that these two are texts, so the fallback does not hide a
  // wrong type.
  out.platform = text(a, "platform", "artifact").value_or("");
  out.arch = text(a, "arch", "artifact").value_or("");

  auto algo = text(a, "digestAlgo", "artifact");
  if (!algo) return std::unexpected(algo.error());
  out.digestAlgo = algo->empty() ? "sha256" : lowerAscii(*algo);
  if (out.digestAlgo != "sha256" && out.digestAlgo != "sha512")
    return fail("unsupported digest algorithm " + quote(*algo));
  auto digest = decodeBase64Member(a, "digest");
  if (!digest) return std::unexpected(digest.error());
  // The length is checked on the decoded bytes: 32 for sha256, 64 for sha512. A feed without a
  // digest passes and leaves the field empty.
  if (!digest->empty() && digest->size() != (out.digestAlgo == "sha256" ? 32u : 64u))
    return fail("artifact digest is not a " + out.digestAlgo + " digest");
  out.digest = *digest;

  auto sigAlgo = text(a, "signatureAlgo", "artifact");
  if (!sigAlgo) return std::unexpected(sigAlgo.error());
  // The name is only lowercased. Whether it is a known algorithm is not decided here.
  out.signatureAlgo = lowerAscii(*sigAlgo);
  auto signature = decodeBase64Member(a, "signature");
  if (!signature) return std::unexpected(signature.error());
  out.signature = *signature;
  return out;
}

}  // namespace

Result<std::string> resolveUrl(const std::string& base, const std::string& ref) {
  CurlUrl u(curl_url());
  if (!u) return fail("out of memory");
  if (curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return fail("bad base url");
  // Setting a URL on a handle that already holds one makes libcurl resolve it as a reference. The
  // second try encodes characters such as spaces, so "pkg one.zip" is accepted too.
  if (curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), 0) != CURLUE_OK &&
      curl_url_set(u.get(), CURLUPART_URL, ref.c_str(), CURLU_URLENCODE) != CURLUE_OK)
    return fail("bad url");
  auto scheme = urlPart(u.get(), CURLUPART_SCHEME);
  if (!scheme) return scheme;
  // Checked after resolving, because an absolute ref replaces the scheme of the base.
  if (*scheme != "http" && *scheme != "https") return fail("not http or https");
  curl_url_set(u.get(), CURLUPART_FRAGMENT, nullptr, 0);
  return urlPart(u.get(), CURLUPART_URL);
}

Result<std::string> feedAddress(std::string_view feedTemplate, std::string_view platform, std::string_view arch,
                                std::string_view version) {
  std::string addr = replaceAll(std::string(feedTemplate), "{{platform}}", platform);
  addr = replaceAll(addr, "{{arch}}", arch);
  // Must be looked up before the next line fills the placeholder in, or the version would be added
  // to the query as well.
  bool hasVersion = addr.find("{{version}}") != std::string::npos;
  addr = replaceAll(addr, "{{version}}", version);
  CurlUrl u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, addr.c_str(), 0) != CURLUE_OK)
    return fail("bad feed address " + quote(addr));
  auto scheme = urlPart(u.get(), CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https"))
    return fail("feed address " + quote(addr) + " is not http or https");
  if (!hasVersion) {
    std::string param = "version=" + std::string(version);
    // Appending keeps a query the template already has and joins with "&". libcurl leaves the
    // first "=" as it is and encodes the rest, so a "+" in a version survives.
    if (curl_url_set(u.get(), CURLUPART_QUERY, param.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
      return fail("bad feed address " + quote(addr));
  }
  return urlPart(u.get(), CURLUPART_URL);
}

bool platformMatches(std::string_view running, std::string_view artifact) {
  if (artifact.empty()) return true;
  // Both sides are mapped, so a running "darwin" matches an artifact marked "macOS".
  auto canon = [](std::string_view p) {
    std::string l = lowerAscii(p);
    return (l == "macos" || l == "mac" || l == "osx") ? std::string("darwin") : l;
  };
  return canon(running) == canon(artifact);
}

std::string canonicalArch(std::string_view machine) {
  std::string l = lowerAscii(machine);
  if (l == "x86_64" || l == "x64" || l == "amd64") return "amd64";
  if (l == "aarch64" || l == "arm64") return "arm64";
  return l;
}

bool archMatches(std::string_view running, std::string_view artifact) {
  return artifact.empty() || canonicalArch(running) == canonicalArch(artifact);
}

Result<Release> parseRelease(std::string_view body, const std::string& feedUrl, std::string_view platform,
                             std::string_view arch) {
  json doc = json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("feed answer is not a JSON object");

  if (auto it = doc.find("schemaVersion"); it != doc.end() && !it->is_null()) {
    if (!it->is_number_integer()) return fail("feed schemaVersion is not a whole number");
    // Only a higher number is refused. A feed without the member is read as the known format.
    if (it->get<std::int64_t>() > 1)
      return fail("unsupported feed schemaVersion " + std::to_string(it->get<std::int64_t>()));
  }

  Release r;
  auto version = text(doc, "version", "feed");
  if (!version) return std::unexpected(version.error());
  r.version = *version;
  // Takes off one letter: "v1.4.0" becomes "1.4.0", and a bare "v" becomes empty and fails below.
  // FolderInstaller::install compares this text exactly with what the new program prints.
  if (!r.version.empty() && (r.version[0] == 'v' || r.version[0] == 'V')) r.version.erase(0, 1);
  if (r.version.empty()) return fail("feed release has no version");

  for (auto [key, field] : {std::pair{"channel", &r.channel}, {"name", &r.name}, {"notes", &r.notes}}) {
    auto v = text(doc, key, "feed");
    if (!v) return std::unexpected(v.error());
    *field = *v;
  }
  auto published = text(doc, "publishedAt", "feed");
  if (!published) return std::unexpected(published.error());
  // Tests the form of the whole text, not whether the date exists. It is static because building a
  // regex is costly.
  static const std::regex rfc3339(R"(\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2}(\.\d+)?([Zz]|[+-]\d{2}:\d{2}))");
  if (!published->empty() && !std::regex_match(*published, rfc3339))
    return fail("feed publishedAt " + quote(*published) + " is not an RFC 3339 time");
  r.publishedAt = *published;
  if (auto it = doc.find("metadata"); it != doc.end() && !it->is_null()) {
    if (!it->is_object()) return fail("feed member \"metadata\" is not an object");
    r.metadata = *it;
  }

  auto artifacts = doc.find("artifacts");
  if (artifacts != doc.end() && !artifacts->is_null() && !artifacts->is_array())
    return fail("feed member \"artifacts\" is not a list");
  if (artifacts != doc.end() && artifacts->is_array()) {
    for (const auto& a : *artifacts) {
      if (!a.is_object()) continue;
      auto p = text(a, "platform", "artifact");
      auto m = text(a, "arch", "artifact");
      // An entry whose platform or arch is not a text is passed over, so one odd entry does not
      // spoil the feed for other systems.
      if (!p || !m || !platformMatches(platform, *p) || !archMatches(arch, *m)) continue;
      auto artifact = readArtifact(a, feedUrl);
      // The first fitting entry decides. If it is malformed the whole feed fails, and later
      // entries are not tried.
      if (!artifact) return std::unexpected(artifact.error());
      r.artifact = std::move(*artifact);
      return r;
    }
  }
  return fail("no artifact for " + std::string(platform) + "/" + std::string(arch));
}

}  // namespace qb::update
