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

#include "base/error.hpp"
#include "platform/assets.hpp"  // Headers

namespace qb::net {

// Asked before following each redirect: the URL answered with the redirect, the resolved target and
// the redirect's number (starting at 1). An error refuses it and becomes the request's error.
using RedirectHook = std::function<Status(const std::string& from, const std::string& to, int count)>;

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
  RedirectHook onRedirect;
  // When set, a 2xx answer's body is streamed here instead of being kept (other answers are error pages
  // and are kept in Response::body, under the same cap); answer an error to stop the request with it.
  std::function<Status(std::string_view chunk)> sink;
  // Set to true from another thread to cancel.
  const std::atomic<bool>* cancel = nullptr;
};

struct Response {
  int status = 0;
  std::string statusText;  // "404 Not Found"
  Headers headers;
  std::string body;           // empty when a sink was given
  std::size_t bytesRead = 0;  // body bytes received (at most maxBytes + 1)
  bool overLimit = false;     // more than maxBytes arrived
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

// The usual policy: follow up to maxRedirects redirects, then fail with "stopped after N redirects".
RedirectHook followRedirects(int maxRedirects = 10);

// The host of an absolute http(s) URL with its port when one is written ("example.com:8443"), in lower
// case; empty when the URL does not parse. Same-host redirect rules compare these.
std::string hostOf(const std::string& url);

// Endings of the error texts for a passed deadline (request or client time-out) and for cancellation:
// "GET <url>: deadline exceeded", "GET <url>: canceled".
inline constexpr std::string_view kDeadlineExceeded = "deadline exceeded";
inline constexpr std::string_view kCanceled = "canceled";

// The status line for messages: "404 Not Found" (reason phrase from the standard table when the server
// sent none).
std::string statusText(int status);

}  // namespace qb::net
