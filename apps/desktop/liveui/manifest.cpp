/*
 * Turns manifest text into a LiveManifest, judges whether it can be used, and prepares release
 * notes for display. decodeManifest parses the whole text first, then walks the result through
 * small readers that check the JSON type, fill one target and pass the first error up with its
 * place, such as files[3].size. Decoding checks only types and integer range, so a decoded
 * manifest still needs validate for its version, paths, sizes and hashes. validate does not look
 * at the releases; cleanReleases filters those separately.
 */
#include "liveui/manifest.hpp"

#include <algorithm>
#include <set>

#include "liveui/text.hpp"

namespace qb {
namespace {

using ojson = nlohmann::ordered_json;

const char* kindOf(const ojson& v) {
  switch (v.type()) {
    case ojson::value_t::object: return "object";
    case ojson::value_t::array: return "array";
    case ojson::value_t::string: return "string";
    case ojson::value_t::boolean: return "bool";
    case ojson::value_t::number_float:
    case ojson::value_t::number_integer:
    case ojson::value_t::number_unsigned: return "number";
    default: return "null";
  }
}

Status mismatch(const std::string& where, const ojson& v, const char* want) {
  return fail(std::string("cannot read ") + kindOf(v) + " as " + want + " at " + where);
}

// Each reader leaves the target as it was for a JSON null, as decoders of records usually do.
Status readString(const ojson& v, const std::string& where, std::string& out) {
  if (v.is_null()) return {};
  if (!v.is_string()) return mismatch(where, v, "text");
  out = v.get<std::string>();
  return {};
}

Status readInt(const ojson& v, const std::string& where, std::int64_t& out) {
  if (v.is_null()) return {};
  // is_number_integer() is also true for unsigned values, and the parser stores non-negative
  // integers as unsigned, so only negative ones from a parsed text take this branch. 1.0 and 1e3
  // are stored as floats and end in the mismatch below.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<std::int64_t>();
    return {};
  }
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    // 9223372036854775807 still fits; one more would turn negative in the cast, so it is reported
    // instead.
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
      out = static_cast<std::int64_t>(u);
      return {};
    }
    return fail("number out of range at " + where);
  }
  return mismatch(where, v, "an integer");
}

// Calls fn(name, value) for members, in document order, whose name equals one of names ignoring case.
template <class Fn>
Status members(const ojson& obj, const std::string& where, Fn&& fn) {
  if (obj.is_null()) return {};
  if (!obj.is_object()) return mismatch(where, obj, "an object");
  // fn gets each member and matches names itself, returning success for those it does not know. If
  // a file has both "size" and "Size", both reach it and the later non-null value stands.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (auto st = fn(it.key(), it.value()); !st) return st;
  }
  return {};
}

template <class T, class Fn>
Status readList(const ojson& v, const std::string& where, std::vector<T>& out, Fn&& readItem) {
  if (v.is_null()) {
    out.clear();
    return {};
  }
  if (!v.is_array()) return mismatch(where, v, "a list");
  // Emptying before resizing gives fresh elements. If "files" is followed by "Files", resize alone
  // would keep the old entries, and members absent from the new ones would show old values.
  out.clear();
  out.resize(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (auto st = readItem(v[i], where + "[" + std::to_string(i) + "]", out[i]); !st) return st;
  }
  return {};
}

Status readRelease(const ojson& v, const std::string& where, LiveUIRelease& r) {
  return members(v, where, [&](const std::string& k, const ojson& m) -> Status {
    if (equalFold(k, "version")) return readString(m, where + ".version", r.version);
    if (equalFold(k, "notes")) return readList(m, where + ".notes", r.notes, readString);
    return {};
  });
}

Status readFile(const ojson& v, const std::string& where, LiveManifestFile& f) {
  return members(v, where, [&](const std::string& k, const ojson& m) -> Status {
    if (equalFold(k, "path")) return readString(m, where + ".path", f.path);
    if (equalFold(k, "sha256")) return readString(m, where + ".sha256", f.sha256);
    if (equalFold(k, "size")) return readInt(m, where + ".size", f.size);
    return {};
  });
}

// A relative "/"-separated path without empty, "." or ".." segments and without leading or trailing "/".
bool validRelativePath(std::string_view p) {
  if (p.empty() || !liveui::validUtf8(p)) return false;
  if (p == ".") return true;  // refused separately
  // Each round takes the text up to the next slash. "a/b/" yields "a", "b" and then an empty
  // segment, which refuses it; "/a" fails in the first round for the same reason.
  for (std::size_t start = 0;;) {
    auto slash = p.find('/', start);
    auto seg = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool isLiveVersion(std::string_view v) {
  if (v.empty() || v.size() > 64) return false;
  // Names with ".tmp-" are the store's work folders, which every prune removes.
  if (v.find(".tmp-") != std::string_view::npos) return false;
  // Spelled-out ranges do not depend on the locale and refuse the bytes of non-ASCII characters.
  auto alnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alnum(v[0])) return false;
  return std::all_of(v.begin() + 1, v.end(),
                     [&](char c) { return alnum(c) || c == '.' || c == '_' || c == '+' || c == '-'; });
}

Result<LiveManifest> decodeManifest(std::string_view text) {
  ojson doc;
  try {
    doc = ojson::parse(text.begin(), text.end());
  } catch (const ojson::exception& e) {
    std::string msg = e.what();
    // "[json.exception.parse_error.101] parse error at ..." reads better without the tag.
    if (msg.starts_with("[json.exception.")) {
      auto close = msg.find("] ");
      if (close != std::string::npos) msg = msg.substr(close + 2);
    }
    return fail(msg);
  }
  LiveManifest m;
  // A document that is just null passes and leaves the fields at their defaults; validate then
  // refuses the empty version.
  auto st = members(doc, "manifest", [&](const std::string& k, const ojson& v) -> Status {
    if (equalFold(k, "version")) return readString(v, "version", m.version);
    if (equalFold(k, "desktopApi")) return readInt(v, "desktopApi", m.desktopApi);
    if (equalFold(k, "files")) return readList(v, "files", m.files, readFile);
    if (equalFold(k, "releases")) return readList(v, "releases", m.releases, readRelease);
    return {};
  });
  if (!st) return std::unexpected(st.error());
  return m;
}

Status LiveManifest::validate() const {
  using liveui::quote;
  if (!isLiveVersion(version)) return fail("bad version " + quote(version));
  if (files.empty() || files.size() > kMaxManifestFiles) return fail("bad file count " + std::to_string(files.size()));
  // The views point into the files' own path strings, which must not change while the set is in
  // use.
  std::set<std::string_view> seen;
  bool hasIndex = false;
  // In the path test, the explicit length 3 keeps the NUL in the searched set; a plain literal
  // would end before it. Paths are compared byte for byte, so a second "app.js" is refused.
  for (const auto& f : files) {
    // A NUL would cut the name short where the file is created.
    if (!validRelativePath(f.path) || f.path == "." ||
        f.path.find_first_of(std::string_view("\\:\0", 3)) != std::string::npos || !seen.insert(f.path).second) {
      return fail("unsafe path " + quote(f.path));
    }
    if (f.size < 0 || f.size > kMaxManifestFileSize) return fail("bad size for " + quote(f.path));
    if (f.sha256.size() != 64 || !std::all_of(f.sha256.begin(), f.sha256.end(), isHex)) {
      return fail("bad sha256 for " + quote(f.path));
    }
    // Only the top-level name counts: "sub/index.html" does not satisfy the check after the loop.
    if (f.path == "index.html") hasIndex = true;
  }
  if (!hasIndex) return fail("manifest has no index.html");
  return {};
}

std::vector<LiveUIRelease> cleanReleases(const std::vector<LiveUIRelease>& releases) {
  std::vector<LiveUIRelease> out;
  for (const auto& r : releases) {
    // The limit counts kept releases, so skipped ones do not use up a place.
    if (out.size() >= 20) break;
    if (!isLiveVersion(r.version)) continue;
    LiveUIRelease kept{r.version, {}};
    for (const auto& n : r.notes) {
      if (kept.notes.size() >= 20) break;
      // Trimming before cutting keeps leading blanks from using up the 500 code points.
      auto t = liveui::trimSpace(n);
      if (t.empty()) continue;
      kept.notes.emplace_back(liveui::firstCodePoints(t, 500));
    }
    if (!kept.notes.empty()) out.push_back(std::move(kept));
  }
  return out;
}

nlohmann::json toJson(const LiveUIRelease& release) {
  return nlohmann::json{{"version", release.version}, {"notes", release.notes}};
}

nlohmann::json toJson(const std::vector<LiveUIRelease>& releases) {
  // Starting from array() makes an empty list come out as [] and not null.
  auto list = nlohmann::json::array();
  for (const auto& r : releases) list.push_back(toJson(r));
  return list;
}

}  // namespace qb
