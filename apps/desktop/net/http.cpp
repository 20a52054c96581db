/*
 * Sends an HTTP request as a chain of hops, one libcurl transfer per URL, and decides itself
 * whether a redirect continues. Client::send fixes one end time, then loops: exchange runs a
 * transfer with a fresh Hop, and send either asks the redirect hook about the next URL or turns
 * the Hop into a Response. During the transfer the header, body and progress callbacks fill in
 * that Hop, including flags for stops made on purpose. Afterwards exchange reads the flags to tell
 * such a stop from a real failure. Transfers of one client reuse connections through its Share.
 */
#include "net/http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "base/text.hpp"
#include "net/curl_url.hpp"

namespace qb::net {
namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// Safe to call repeatedly and from several threads. If the initialization throws, the once_flag
// stays unset and the next call tries again.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
  });
}

std::string_view trim(std::string_view s) { return trimChars(s, " \t\r\n"); }

bool isRedirectStatus(int s) { return s == 301 || s == 302 || s == 303 || s == 307 || s == 308; }

// A redirect's body is not wanted; past this much the connection is dropped instead of drained.
constexpr std::size_t kRedirectBodyDrain = 64 * 1024;

// State of one exchange (one hop of a request), shared with curl's callbacks.
struct Hop {
  // Borrowed from the caller of send, and must stay valid for the whole exchange.
  const Request* req = nullptr;
  bool followIfRedirect = false;  // a hook exists: a redirect's body is discarded
  // The end time of the whole request, the same for every hop; empty means no limit.
  std::optional<Clock::time_point> until;

  int status = 0;
  std::string reason;
  Headers headers;
  std::string body;
  // Counts a discarded redirect body too, but for other answers never goes past maxBytes + 1.
  std::size_t bytesRead = 0;
  bool overLimit = false;

  bool redirecting = false;  // decided at the first body byte
  bool bodyStarted = false;
  // These two flags mark transfers that onBody cut short on purpose; exchange then treats curl's
  // write error as success.
  bool stoppedAtLimit = false;
  bool stoppedDraining = false;
  bool canceled = false;
  bool timedOut = false;
  // The sink's own error, kept here because a curl callback can only report that it stopped.
  std::optional<Error> sinkError;
};

// Takes effect once per hop: at the first body byte, or from exchange when the answer had no body.
// By then the final status and headers are in. A 302 with a Location counts if a hook exists; a
// 304, or a 302 without Location, is an ordinary answer.
void decideRedirect(Hop& hop) {
  if (hop.bodyStarted) return;
  hop.bodyStarted = true;
  hop.redirecting =
      hop.followIfRedirect && isRedirectStatus(hop.status) && !headerValue(hop.headers, "location").empty();
}

// Curl calls this once per complete header line. Every path returns the full length, since any
// other value would make curl abort the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  std::size_t len = size * n;
  std::string_view line(data, len);
  if (line.starts_with("HTTP/")) {
    // A new status line (after 1xx answers or a proxy's) starts a fresh set of headers.
    hop.headers.clear();
    hop.status = 0;
    hop.reason.clear();
    // "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found". "HTTP/2 200" has no second
    // space with text after it, so the reason stays empty and send falls back to the standard
    // phrase.
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      auto rest = line.substr(sp + 1);
      auto sp2 = rest.find(' ');
      auto code = rest.substr(0, sp2);
      hop.status = std::atoi(std::string(trim(code)).c_str());
      if (sp2 != std::string_view::npos) hop.reason = std::string(trim(rest.substr(sp2 + 1)));
    }
    return len;
  }
  auto t = trim(line);
  if (t.empty()) return len;
  // A line that starts with a blank continues the previous header's value. The untrimmed line is
  // tested because t has already lost that blank.
  if ((line.front() == ' ' || line.front() == '\t') && !hop.headers.empty()) {
    hop.headers.back().second += " ";
    hop.headers.back().second += std::string(t);
    return len;
  }
  auto colon = t.find(':');
  if (colon == std::string_view::npos) return len;
  hop.headers.emplace_back(std::string(trim(t.substr(0, colon))), std::string(trim(t.substr(colon + 1))));
  return len;
}

// Returning less than len makes curl end the transfer with CURLE_WRITE_ERROR. The reason is stored
// in the Hop first, so that exchange can tell the cases apart.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto& hop = *static_cast<Hop*>(user);
  std::size_t len = size * n;
  decideRedirect(hop);
  if (hop.redirecting) {
    hop.bytesRead += len;
    if (hop.bytesRead > kRedirectBodyDrain) {
      hop.stoppedDraining = true;
      return 0;
    }
    return len;
  }
  // One byte beyond the limit is accepted as proof that the body is too large; the comparison
  // keeps the + 1 from wrapping to 0. With maxBytes 10, 8 bytes read and 5 arriving, cap is 11,
  // take is 3 and bytesRead becomes 11, which triggers the stop below. A body of exactly 10 bytes
  // passes.
  const std::size_t cap = hop.req->maxBytes == std::numeric_limits<std::size_t>::max()
                              ? std::numeric_limits<std::size_t>::max()
                              : hop.req->maxBytes + 1;
  std::size_t take = std::min(len, cap - hop.bytesRead);
  std::string_view chunk(data, take);
  hop.bytesRead += take;
  // The sink also receives the extra byte of a body that is too large; overLimit in the response
  // reveals it.
  if (hop.req->sink && hop.status >= 200 && hop.status < 300) {
    if (take > 0) {
      auto st = hop.req->sink(chunk);
      if (!st) {
        hop.sinkError = st.error();
        return 0;
      }
    }
  } else {
    hop.body.append(chunk);
  }
  if (hop.bytesRead > hop.req->maxBytes) {
    hop.overLimit = true;
    hop.stoppedAtLimit = true;
    return 0;  // the cap is reached: stop reading
  }
  return len;
}

// A non-zero return aborts the transfer; the flag set before it tells exchange whether to report
// cancellation or the deadline.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& hop = *static_cast<Hop*>(user);
  if (hop.req->cancel && hop.req->cancel->load()) {
    hop.canceled = true;
    return 1;
  }
  if (hop.until && Clock::now() >= *hop.until) {
    hop.timedOut = true;
    return 1;
  }
  return 0;
}

// Resolves a Location value against the URL that answered with it.
Result<std::string> resolve(const std::string& base, const std::string& location) {
  CurlUrl u(curl_url());
  if (!u) return fail("out of memory");
  if (curl_url_set(u.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return fail("bad url " + base);
  CURLUcode rc = curl_url_set(u.get(), CURLUPART_URL, location.c_str(), 0);
  // A location that curl refuses as written gets one more try with encoding turned on.
  if (rc != CURLUE_OK) rc = curl_url_set(u.get(), CURLUPART_URL, location.c_str(), CURLU_URLENCODE);
  if (rc != CURLUE_OK) return fail("bad redirect location " + location + ": " + curl_url_strerror(rc));
  char* raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_SCHEME, &raw, 0) != CURLUE_OK) return fail("bad redirect location " + location);
  CurlText scheme(raw);
  // Checked after resolving, so a relative location passes with the base's scheme.
  std::string s = lowerAscii(scheme.get());
  if (s != "http" && s != "https") return fail("redirect to unsupported scheme " + s);
  // The fragment is the client's business and is never sent.
  curl_url_set(u.get(), CURLUPART_FRAGMENT, nullptr, 0);
  raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_URL, &raw, 0) != CURLUE_OK) return fail("bad redirect location " + location);
  CurlText out(raw);
  return std::string(out.get());
}

// A written port counts as part of the host: "example.com" and "example.com:8443" differ.
bool sameHost(const std::string& a, const std::string& b) { return hostOf(a) == hostOf(b); }

}  // namespace

// Connections (and name lookups) one client keeps between its requests, from any of its threads:
// many small downloads from one server then cost one connection, not one each.
class Share {
 public:
  // If curl_share_init fails, get() returns null and exchange runs without sharing. The callbacks
  // receive this object's address, so it must stay where it is; copying is deleted below.
  Share() : share_(curl_share_init()) {
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  // Curl may still call the lock callbacks during cleanup. The mutexes are alive then, because
  // members are destroyed after the destructor's body.
  ~Share() {
    if (share_) curl_share_cleanup(share_);
  }
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;
  CURLSH* get() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Share*>(self)->mu_[index(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Share*>(self)->mu_[index(data)].unlock(); }
  // Each kind of shared data maps to a mutex by its number, so connections and name lookups need
  // not wait for each other. The remainder keeps the index inside the array.
  static std::size_t index(curl_lock_data data) { return static_cast<std::size_t>(data) % kLocks; }
  static constexpr std::size_t kLocks = 8;
  CURLSH* share_;
  std::mutex mu_[kLocks];
};

struct Client::Impl {
  // Set once by the constructor and then only read, so concurrent sends need no lock for it.
  ClientOptions options;
  Share share;

  Result<Response> send(const Request& request);
  Status exchange(Hop& hop, const std::string& method, const std::string& url, const Headers& headers,
                  const std::string* body);
};

Client::Client(ClientOptions options) : impl_(std::make_unique<Impl>()) {
  globalInit();
  impl_->options = std::move(options);
}

Client::~Client() = default;

Result<Response> Client::send(const Request& request) { return impl_->send(request); }

Result<Response> Client::Impl::send(const Request& request) {
  // The earlier limit wins: a deadline of 5 s under an overall time-out of 30 s ends after 5 s. It
  // is computed once, before the loop, so redirects don't restart the clock.
  std::optional<Clock::time_point> until;
  auto start = Clock::now();
  if (request.deadline.count() > 0) until = start + request.deadline;
  if (options.overallTimeout.count() > 0) {
    auto t = start + options.overallTimeout;
    if (!until || t < *until) until = t;
  }

  std::string method = request.method.empty() ? "GET" : request.method;
  std::string url = request.url;
  Headers headers = request.headers;
  // These methods send a body even when it is empty, so the server sees a length of 0 instead of
  // no length.
  bool withBody = !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  // Error texts keep the caller's method even after a redirect has turned a POST into a GET.
  const std::string firstMethod = method;

  for (int redirects = 0;; ++redirects) {
    // A fresh Hop per URL keeps headers, body bytes and flags of a redirect out of the final
    // response.
    Hop hop;
    hop.req = &request;
    hop.followIfRedirect = static_cast<bool>(request.onRedirect);
    hop.until = until;
    auto st = exchange(hop, method, url, headers, withBody ? &request.body : nullptr);
    if (!st) return fail(firstMethod + " " + url + ": " + st.error().message);

    if (hop.redirecting) {
      auto target = resolve(url, headerValue(hop.headers, "location"));
      if (!target) return fail(firstMethod + " " + url + ": " + target.error().message);
      // The hook sees the resolved target before anything is sent to it. The counter starts at 0,
      // so the first redirect is reported as number 1.
      auto allowed = request.onRedirect(url, *target, redirects + 1);
      if (!allowed) return fail(firstMethod + " " + *target + ": " + allowed.error().message);
      // 303 always, and 301/302 after a POST, continue as a GET without a body (as browsers do).
      if ((hop.status == 303 && method != "HEAD") || ((hop.status == 301 || hop.status == 302) && method == "POST")) {
        method = "GET";
        withBody = false;
        // These headers describe the body that is no longer sent.
        std::erase_if(headers, [](const auto& h) {
          auto n = lowerAscii(h.first);
          return n == "content-type" || n == "content-length";
        });
      }
      // Credentials stay with the host they were meant for.
      if (!sameHost(url, *target)) {
        std::erase_if(headers, [](const auto& h) {
          auto n = lowerAscii(h.first);
          return n == "authorization" || n == "cookie";
        });
      }
      url = *target;
      continue;
    }

    Response r;
    r.status = hop.status;
    // Uses the server's own phrase when it sent one, otherwise the table in statusText.
    r.statusText = hop.reason.empty() ? statusText(hop.status) : std::to_string(hop.status) + " " + hop.reason;
    r.headers = std::move(hop.headers);
    r.body = std::move(hop.body);
    r.bytesRead = hop.bytesRead;
    r.overLimit = hop.overLimit;
    r.effectiveUrl = url;
    return r;
  }
}

Status Client::Impl::exchange(Hop& hop, const std::string& method, const std::string& url, const Headers& headers,
                              const std::string* body) {
  // Both checks come before any network work, and also stop a chain whose time ran out or that was
  // canceled between two hops.
  if (hop.until && Clock::now() >= *hop.until) return fail(std::string(kDeadlineExceeded));
  if (hop.req->cancel && hop.req->cancel->load()) return fail(std::string(kCanceled));

  EasyPtr easy(curl_easy_init());
  if (!easy) return fail("curl_easy_init failed");
  CURL* h = easy.get();
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  if (share.get()) curl_easy_setopt(h, CURLOPT_SHARE, share.get());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  // Keeps curl from using signals for time-outs, which would be unsuitable with several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Curl must not follow redirects itself: send has to ask the hook and drop headers before the
  // next hop.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
  // Without this curl would never call onProgress.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &hop);
  if (hop.until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*hop.until - Clock::now()).count();
    // At least 1, because curl reads 0 as no time-out: 0.4 ms left is cut to 0 and raised to 1.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left)));
  }

  if (method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (body) {
    // The explicit size lets the body contain zero bytes. Curl keeps the pointer without copying,
    // so the body must live until the transfer ends; it belongs to the caller's request.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
  }

  SlistPtr list;
  auto append = [&](const std::string& line) {
    // Curl returns the head of the extended list, usually the same pointer as before. Ownership is
    // released before reset, which would otherwise free the list it is about to keep.
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (next) {
      (void)list.release();
      list.reset(next);
    }
  };
  // Curl reads "Name:" as a request to remove a header; "Name;" is its form for sending one with
  // an empty value.
  for (const auto& [k, v] : headers) append(v.empty() ? k + ";" : k + ": " + v);
  append("Expect:");  // no 100-continue round trip for bodies
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.get());

  // The multi interface lets the loop below notice cancellation and the deadline within a tenth of a
  // second even while curl is waiting for a connection or for the first byte.
  MultiPtr multi(curl_multi_init());
  if (!multi) return fail("curl_multi_init failed");
  if (curl_multi_add_handle(multi.get(), h) != CURLM_OK) return fail("curl_multi_add_handle failed");
  // Declared last, so it is destroyed first: the easy handle leaves the multi handle on every
  // return path before either is cleaned up.
  struct Detach {
    CURLM* m;
    CURL* e;
    ~Detach() { curl_multi_remove_handle(m, e); }
  } detach{multi.get(), h};

  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) return fail("curl_multi_perform failed");
    int queued = 0;
    bool done = false;
    // The transfer's own result arrives as a message; curl_multi_perform reports just failures of
    // the multi handle itself.
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    // Repeats the checks of onProgress, so a stop is noticed even in a round where curl did not
    // call it.
    if (hop.req->cancel && hop.req->cancel->load()) hop.canceled = true;
    if (hop.until && Clock::now() >= *hop.until) hop.timedOut = true;
    if (hop.canceled) return fail(std::string(kCanceled));
    if (hop.timedOut) return fail(std::string(kDeadlineExceeded));
    // Sleeps until there is network activity, for at most 100 ms, which bounds the delay of the
    // checks above.
    curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
  }

  // Comes first because a sink's refusal also shows up as a write error; the caller should get the
  // sink's own error.
  if (hop.sinkError) return std::unexpected(*hop.sinkError);
  if (result == CURLE_WRITE_ERROR && (hop.stoppedAtLimit || hop.stoppedDraining)) result = CURLE_OK;
  if (result == CURLE_OK) {
    // An answer without a body never reached onBody, so its redirect is decided here. After a body
    // this does nothing.
    decideRedirect(hop);
    if (hop.status == 0) {
      long code = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
      hop.status = static_cast<int>(code);
    }
    return {};
  }
  if (hop.canceled) return fail(std::string(kCanceled));
  // Curl's own time-out may fire before the loop sees the deadline; both give the same text.
  if (hop.timedOut || result == CURLE_OPERATION_TIMEDOUT) return fail(std::string(kDeadlineExceeded));
  // The error buffer usually has more detail than the general text for the code, but may be empty.
  std::string detail = errbuf[0] ? std::string(trim(errbuf)) : curl_easy_strerror(result);
  return fail(detail);
}

RedirectHook followRedirects(int maxRedirects) {
  return [maxRedirects](const std::string&, const std::string&, int count) -> Status {
    // With a maximum of 10, redirect 10 passes and number 11 fails; a maximum of 0 refuses the
    // first.
    if (count > maxRedirects) return fail("stopped after " + std::to_string(maxRedirects) + " redirects");
    return {};
  };
}

std::string hostOf(const std::string& url) {
  // Callable without a Client, so it has to make sure curl is initialized.
  globalInit();
  CurlUrl u(curl_url());
  if (!u) return {};
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return {};
  char* raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &raw, 0) != CURLUE_OK) return {};
  CurlText host(raw);
  std::string out = lowerAscii(host.get());
  raw = nullptr;
  if (curl_url_get(u.get(), CURLUPART_PORT, &raw, 0) == CURLUE_OK) {
    CurlText port(raw);
    out += ":";
    out += port.get();
  }
  return out;
}

std::string statusText(int status) {
  const char* reason = nullptr;
  switch (status) {
    case 100: reason = "Continue"; break;
    case 101: reason = "Switching Protocols"; break;
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 202: reason = "Accepted"; break;
    case 203: reason = "Non-Authoritative Information"; break;
    case 204: reason = "No Content"; break;
    case 205: reason = "Reset Content"; break;
    case 206: reason = "Partial Content"; break;
    case 300: reason = "Multiple Choices"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 303: reason = "See Other"; break;
    case 304: reason = "Not Modified"; break;
    case 307: reason = "Temporary Redirect"; break;
    case 308: reason = "Permanent Redirect"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 402: reason = "Payment Required"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 407: reason = "Proxy Authentication Required"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 411: reason = "Length Required"; break;
    case 412: reason = "Precondition Failed"; break;
    case 413: reason = "Request Entity Too Large"; break;
    case 414: reason = "Request URI Too Long"; break;
    case 415: reason = "Unsupported Media Type"; break;
    case 416: reason = "Requested Range Not Satisfiable"; break;
    case 417: reason = "Expectation Failed"; break;
    case 418: reason = "I'm a teapot"; break;
    case 421: reason = "Misdirected Request"; break;
    case 422: reason = "Unprocessable Entity"; break;
    case 425: reason = "Too Early"; break;
    case 426: reason = "Upgrade Required"; break;
    case 428: reason = "Precondition Required"; break;
    case 429: reason = "Too Many Requests"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 451: reason = "Unavailable For Legal Reasons"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    case 507: reason = "Insufficient Storage"; break;
    case 511: reason = "Network Authentication Required"; break;
    default: break;
  }
  // A code outside the table yields just its number, such as "599".
  auto code = std::to_string(status);
  return reason ? code + " " + reason : code;
}

}  // namespace qb::net
