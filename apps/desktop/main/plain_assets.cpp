/*
 * Answers requests for built-in files from an in-memory tree. A request path is percent-decoded
 * and reduced to a relative name, the name is looked up in the tree, and a miss that looks like a
 * page route is looked up again as the start page. The content type comes from the extension of
 * the name finally used, and the body streams the file's bytes through a view instead of copying
 * them first. The handler keeps a reference to the tree and no state that changes between
 * requests.
 */
#include "main/plain_assets.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace qb {
namespace {

// Hands out the viewed bytes piece by piece by shrinking the view from the front; a read of 0
// marks the end. It owns nothing, so the bytes must outlive it.
class ViewBody final : public BodyReader {
 public:
  explicit ViewBody(std::string_view data) : data_(data) {}
  Result<std::size_t> read(char* buf, std::size_t n) override {
    std::size_t k = std::min(n, data_.size());
    std::copy_n(data_.data(), k, buf);
    data_.remove_prefix(k);
    return k;
  }

 private:
  std::string_view data_;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast matters: tolower is undefined for negative char values.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "/a/../b//c%2Ejs" -> "b/c.js"; never climbs above the root.
std::string cleanName(std::string_view raw) {
  // Decoding comes before splitting, so "%2e%2e" is handled as ".." and "%2F" separates segments.
  // It runs once: "%252e" becomes "%2e" and stays so. A "%" without two hex digits is kept as it
  // is.
  std::string decoded;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
      decoded += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
      i += 2;
    } else {
      decoded += raw[i];
    }
  }
  // The segments are views into decoded, which must not change from here on.
  std::vector<std::string_view> parts;
  std::string_view rest = decoded;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(seg);
  }
  std::string out;
  for (auto p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::string typeOf(std::string_view name) {
  auto dot = name.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> table[] = {
      {".html", "text/html; charset=utf-8"},      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},              {".svg", "image/svg+xml"},
      {".png", "image/png"},                      {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},                   {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [e, type] : table) {
    if (ext == e) return type;
  }
  return {};
}

AssetResponse textAnswer(int status, std::string reason, std::string text) {
  AssetResponse r;
  r.status = status;
  r.reason = std::move(reason);
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", std::to_string(text.size())}};
  r.body = memoryBody(std::move(text));
  return r;
}

class PlainHandler final : public AssetHandler {
 public:
  explicit PlainHandler(const EmbeddedTree& tree) : tree_(tree) {}

  AssetResponse serve(const AssetRequest& req) override {
    if (req.method != "GET" && req.method != "HEAD") return textAnswer(405, "Method Not Allowed", "method not allowed");
    std::string name = cleanName(req.path);
    if (name.empty()) name = "index.html";
    const EmbeddedFile* file = tree_.find(name);
    if (!file) {
      auto slash = name.rfind('/');
      // Looks for a dot in the last segment: "clients/42" is a route and gets the start page,
      // while a missing "assets/x.js" stays a 404.
      bool route = name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
      // Assigning name as well makes typeOf below see ".html" rather than the route.
      if (route) file = tree_.find(name = "index.html");
    }
    if (!file) return textAnswer(404, "Not Found", "404 page not found");
    AssetResponse r;
    if (auto type = typeOf(name); !type.empty()) r.headers.emplace_back("Content-Type", type);
    r.headers.emplace_back("Content-Length", std::to_string(file->data.size()));
    // HEAD gets the same headers, length included, but no body.
    if (req.method == "GET") r.body = std::make_unique<ViewBody>(file->data);
    return r;
  }

 private:
  const EmbeddedTree& tree_;
};

}  // namespace

std::shared_ptr<AssetHandler> newPlainAssetHandler(const EmbeddedTree& tree) {
  return std::make_shared<PlainHandler>(tree);
}

}  // namespace qb
