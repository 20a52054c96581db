#pragma once
// The app origin's HTTP handler, independent of the webview: a request goes in, a response with a
// streamed body comes out. The GTK backend adapts it to WebKit's custom URI scheme.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace qb {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive lookup; empty when absent.
std::string headerValue(const Headers& headers, std::string_view name);

// The policy every page of the app origin is served with: it needs no frames or plug-ins, and a frame
// would be a page inside the app that the shell cannot tell from the app itself.
inline constexpr std::string_view kPagePolicy = "frame-src 'none'; child-src 'none'; object-src 'none'";
// Adds Content-Security-Policy: kPagePolicy when the answer is an HTML page.
void addPagePolicy(Headers& headers);

struct AssetRequest {
  std::string method;  // "GET", "HEAD", ...
  std::string path;    // the URL's path as sent, still percent-encoded, without query or fragment
  std::string query;   // without the leading "?"
  Headers headers;
};

class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // Reads up to n bytes into buf; 0 means the end of the body.
  virtual Result<std::size_t> read(char* buf, std::size_t n) = 0;
  // The rest of the body when it is already in memory (valid while the reader lives); none otherwise.
  virtual std::optional<std::string_view> contiguous() const { return std::nullopt; }
};

struct AssetResponse {
  int status = 200;
  std::string reason = "OK";
  Headers headers;
  std::unique_ptr<BodyReader> body;  // null: no body
};

class AssetHandler {
 public:
  virtual ~AssetHandler() = default;
  // Called on any thread; must not touch GTK.
  virtual AssetResponse serve(const AssetRequest& request) = 0;
  // The same answer when it takes no file system access or waiting, so it can be given on the calling
  // thread; none sends the request to serve() on a worker.
  virtual std::optional<AssetResponse> serveFromMemory(const AssetRequest&) { return std::nullopt; }
};

// A body held in memory (index.html, error texts).
std::unique_ptr<BodyReader> memoryBody(std::string data);

// Reads what is left of body into memory (at most limit bytes); none when it is longer or a read fails,
// and then the body may be partly read.
std::optional<std::string> readBody(BodyReader& body, std::size_t limit);

}  // namespace qb
