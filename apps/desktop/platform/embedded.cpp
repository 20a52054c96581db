/*
 * Keeps a read-only file tree as a sorted map from path to bytes and answers asset requests from
 * it. The map stores views, so the bytes live elsewhere: in the program's static data or in the
 * store that owned_ keeps alive. Folders exist only as path prefixes, which isDir() and sub() find
 * through the sort order. A request's path is decoded and cleaned, looked up, and answered with
 * the file, the index page or an error text.
 */
#include "platform/embedded.hpp"

#include <algorithm>
#include <cctype>

#include "platform/assets.hpp"

namespace qb {

// Copies the paths but not the contents. If a path occurs twice, the first entry wins.
EmbeddedFS::EmbeddedFS(const std::vector<Entry>& entries) {
  for (const auto& e : entries) files_.emplace(std::string(e.path), e.data);
}

EmbeddedFS EmbeddedFS::owning(std::vector<std::pair<std::string, std::string>> files) {
  // The strings must reach their final place before views of them are taken. The vector is not
  // changed afterwards, so the views hold for as long as some tree shares owned_.
  auto store = std::make_shared<std::vector<std::pair<std::string, std::string>>>(std::move(files));
  EmbeddedFS fs;
  for (const auto& [path, data] : *store) fs.files_.emplace(path, std::string_view(data));
  fs.owned_ = store;
  return fs;
}

std::optional<EmbeddedFile> EmbeddedFS::lookup(std::string_view path) const {
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return EmbeddedFile{it->second};
}

// The first key not below "frontend/" starts with it exactly when the folder holds a file. The
// added slash keeps "front" from matching "frontend/dist/index.html".
bool EmbeddedFS::isDir(std::string_view path) const {
  if (path.empty()) return true;
  std::string prefix(path);
  if (prefix.back() != '/') prefix += '/';
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.starts_with(prefix);
}

Result<EmbeddedFS> EmbeddedFS::sub(std::string_view dir) const {
  while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  if (dir.empty()) return *this;
  if (!isDir(dir)) return fail("no folder " + std::string(dir) + " in the built-in tree");
  std::string prefix = std::string(dir) + "/";
  EmbeddedFS out;
  // Sharing the store lets the sub-tree outlive the tree it was cut from.
  out.owned_ = owned_;
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
    // Under "frontend/dist" the prefix is 14 characters long, so "frontend/dist/app.js" becomes
    // "app.js".
    out.files_.emplace(it->first.substr(prefix.size()), it->second);
  }
  return out;
}

std::vector<std::string> EmbeddedFS::names() const {
  std::vector<std::string> out;
  out.reserve(files_.size());
  for (const auto& [k, v] : files_) out.push_back(k);
  return out;
}

namespace {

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
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "/a/../b//c.js" -> "b/c.js"; never climbs above the root.
std::string cleanName(std::string_view raw) {
  std::string decoded;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // An incomplete or non-hexadecimal escape stays as it was sent. Decoding comes before the
    // split below, so "%2e%2e" is treated as ".." and "%2F" as a separator.
    if (raw[i] == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
      decoded += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
      i += 2;
    } else {
      decoded += raw[i];
    }
  }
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

// Looks at the last segment only and ignores case: "js/App.JS" gives the type of ".js". An unknown
// or missing extension gives the empty text, and serve() then sends no Content-Type.
std::string plainContentType(std::string_view name) {
  auto slash = name.rfind('/');
  auto last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  auto dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(last.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> table[] = {
      {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},          {".svg", "image/svg+xml"},
      {".png", "image/png"},                  {".ico", "image/vnd.microsoft.icon"},
      {".woff2", "font/woff2"},               {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},  {".map", "application/json"},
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
  // The length has to be taken here, because the text is moved into the body below.
  r.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", std::to_string(text.size())},
               {"X-Content-Type-Options", "nosniff"}};
  r.body = memoryBody(std::move(text));
  return r;
}

class EmbeddedHandler final : public AssetHandler {
 public:
  explicit EmbeddedHandler(EmbeddedFS tree) : tree_(std::move(tree)) {}

  AssetResponse serve(const AssetRequest& req) override {
    if (req.method != "GET" && req.method != "HEAD") return textAnswer(405, "Method Not Allowed", "method not allowed");
    std::string name = cleanName(req.path);
    if (name.empty()) name = "index.html";
    auto file = tree_.lookup(name);
    if (!file) {
      auto slash = name.rfind('/');
      // A dot counts only in the last segment: "v1.2/notes" is a page route and gets the index
      // page, while a missing "js/app.js" stays a 404.
      bool route = name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
      if (route) {
        // The name changes along with the file so that the content type below is that of the index
        // page.
        name = "index.html";
        file = tree_.lookup(name);
      }
    }
    if (!file) return textAnswer(404, "Not Found", "404 page not found");
    AssetResponse r;
    if (auto type = plainContentType(name); !type.empty()) r.headers.emplace_back("Content-Type", type);
    r.headers.emplace_back("Content-Length", std::to_string(file->size()));
    // HEAD gets the same headers, length included, but no body. The reader points into the tree's
    // bytes without copying them.
    if (req.method == "GET") r.body = viewBody(file->data);
    return r;
  }

 private:
  EmbeddedFS tree_;
};

}  // namespace

std::unique_ptr<BodyReader> viewBody(std::string_view data) { return std::make_unique<ViewBody>(data); }

std::shared_ptr<AssetHandler> newEmbeddedAssetHandler(EmbeddedFS tree) {
  return std::make_shared<EmbeddedHandler>(std::move(tree));
}

}  // namespace qb
