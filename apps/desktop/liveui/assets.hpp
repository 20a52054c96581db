#pragma once
// The pieces of the app origin's file serving: path cleaning, content types, the page global written
// into index.html, and the standard static-content answer (Content-Length, Last-Modified, conditional
// requests, byte ranges, HEAD).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "liveui/embedded.hpp"
#include "platform/assets.hpp"

namespace qb::liveui {

// The tree-relative name for a request path: percent-decoded once, resolved lexically below "/" (".."
// never climbs above the root), without the leading "/". The empty result becomes "index.html".
std::string cleanPath(std::string_view urlPath);

// The Content-Type for a file name by its extension (case-insensitive); empty when none is known.
std::string contentType(std::string_view name);

// Inserts <script>window.__QUILLBANK_SERVER__="...";</script> before the first "<script", or else before
// the first "</head>"; the page comes back unchanged when it has neither.
std::string injectServer(std::string_view html, std::string_view server);

// The origin as a JavaScript string literal that cannot end a script element or an inline context.
std::string scriptString(std::string_view s);

// Random-access content of one opened file; the file is closed when the last reader lets go.
class Content {
 public:
  virtual ~Content() = default;
  virtual std::uint64_t size() const = 0;
  // Seconds since the epoch; none for built-in files.
  virtual std::optional<std::time_t> modTime() const = 0;
  virtual Result<std::size_t> readAt(char* buf, std::size_t n, std::uint64_t offset) const = 0;
  // All of it, when it is held in memory.
  virtual std::optional<std::string_view> memory() const { return std::nullopt; }
};

std::shared_ptr<const Content> memoryContent(std::string data, std::optional<std::time_t> modTime);
std::shared_ptr<const Content> viewContent(std::string_view data);  // the view outlives the content

// A file tree to serve from: a folder on disk, or the built-in tree.
struct FileTree {
  std::filesystem::path dir;  // used when embedded is null
  const EmbeddedTree* embedded = nullptr;
  bool empty() const { return !embedded && dir.empty(); }
};

// Opens a regular file of the tree; none when it is missing, a folder, or cannot be read.
std::shared_ptr<const Content> openFile(const FileTree& tree, std::string_view name);

// Reads all of it (index.html only).
Result<std::string> readAll(const Content& content);

// The static-content answer for content named name. type is the Content-Type to send; when empty it
// is found from the name, then from the first bytes.
AssetResponse serveContent(const AssetRequest& request, std::string_view name, std::string type,
                           std::shared_ptr<const Content> content);

// A plain-text error answer: "text\n" with the usual error headers.
AssetResponse errorResponse(int status, std::string_view text);

// HTTP dates (IMF-fixdate out; IMF-fixdate, RFC 850 and asctime in).
std::string httpDate(std::time_t t);
std::optional<std::time_t> parseHttpDate(std::string_view s);

// What the first bytes look like when the name says nothing.
std::string sniffContentType(std::string_view head);

}  // namespace qb::liveui
