#pragma once
// HTTP client on libcurl. One Client per use: the server probe makes a fresh one, the live UI keeps
// its own without an overall time-out, the updater has its own.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets.hpp"  // Headers
#include "platform/error.hpp"

namespace qb::net {

struct ClientOptions {
  // Limit on every request of this client, on top of each request's own deadline; zero = none.
  std::chrono::milliseconds overallTimeout{0};
  std::string userAgent = "Quillbank";
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
  // Per-request deadline for the whole exchange; zero = none.
  std::chrono::milliseconds deadline{0};
  // Body bytes read at most; reading stops after maxBytes + 1 so callers can tell "too large".
  std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
  // Asked before following each redirect (count starts at 1); answer an error to refuse it.
  // Without a hook redirects are not followed.
  std::function<Status(const std::string& from, const std::string& to, int count)> onRedirect;
  // When set, the body is streamed here instead of being kept; answer an error to stop.
  std::function<Status(std::string_view chunk)> sink;
  // Set to true from another thread to cancel.
  const std::atomic<bool>* cancel = nullptr;
};

struct Response {
  int status = 0;
  std::string statusText;  // "404 Not Found"
  Headers headers;
  std::string body;              // empty when a sink was given
  std::size_t bytesRead = 0;     // body bytes received (at most maxBytes + 1)
  bool overLimit = false;        // more than maxBytes arrived
  std::string effectiveUrl;
};

class Client {
 public:
  explicit Client(ClientOptions options = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Transport failures, deadlines, cancellation and refused redirects are errors; any HTTP status
  // is a response.
  Result<Response> send(const Request& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The status line for messages: "404 Not Found" (reason phrase from the standard table when the server
// sent none).
std::string statusText(int status);

}  // namespace qb::net
