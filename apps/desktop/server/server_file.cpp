/*
 * Keeps the chosen server's origin in server.json, next to the UI folder rather than in it.
 * Loading gives an empty string when no usable origin is found, and may write the file itself when
 * it is absent but a UI copy is already installed. No lock is taken here.
 */
#include "server/server_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "server/address.hpp"
#include "server/json_member.hpp"

#ifndef QB_UPDATE_BASE_URL
#define QB_UPDATE_BASE_URL ""
#endif

namespace qb {
namespace fs = std::filesystem;

namespace {

fs::path withoutTrailingSlash(const fs::path& p) { return p.has_filename() ? p : p.parent_path(); }

}  // namespace

std::string_view updateBaseURL() { return QB_UPDATE_BASE_URL; }

fs::path serverFile(const fs::path& uiDir) { return withoutTrailingSlash(uiDir).parent_path() / "server.json"; }

std::string loadServer(const fs::path& uiDir, std::string_view defaultBase) {
  auto file = serverFile(uiDir);
  std::error_code ec;
  auto status = fs::status(file, ec);
  // Only a file known to be absent leads to migration; one that cannot be examined is not
  // overwritten with the default.
  if (status.type() == fs::file_type::not_found) {
    if (!fs::exists(withoutTrailingSlash(uiDir) / "current", ec)) return {};
    auto origin = originOf(defaultBase);
    if (origin.empty()) return {};  // this build names no default server to migrate to
    (void)saveServer(uiDir, origin);
    // Returned even if saving failed; the file is then still absent, so the next load tries again.
    return origin;
  }
  auto text = readWholeFile(file);
  if (!text) return {};
  auto doc = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {};
  auto* url = detail::findMember(doc, "url");
  if (!url || !url->is_string()) return {};
  return url->get<std::string>();
}

std::string loadServer(const fs::path& uiDir) { return loadServer(uiDir, updateBaseURL()); }

Status saveServer(const fs::path& uiDir, const std::string& origin) {
  std::string text;
  try {
    // dump throws on text that is not valid UTF-8.
    text = nlohmann::json{{"url", origin}}.dump();
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("server.json: ") + e.what());
  }
  auto file = serverFile(uiDir);
  if (auto st = makeDirs(file.parent_path()); !st) return st;
  return writeFileAtomic(file, text, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace qb
