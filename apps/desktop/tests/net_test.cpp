/*
 * Runs the HTTP client against a real server on the loopback address. Each test registers its
 * handlers, starts the server and then sends requests, getting back either a response or an error
 * with a message. Handlers run on the server's threads, so state they share with the test is
 * atomic or guarded by a mutex, and a gate holds a handler back where the client has to give up
 * first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "net/http.hpp"
#include "net/testing/loopback_server.hpp"

using namespace std::chrono_literals;
using qb::net::Client;
using qb::net::ClientOptions;
using qb::net::Request;
using qb::net::testing::Gate;
using qb::net::testing::LoopbackServer;

namespace {

// Sets nothing but the URL, so the request goes out as a GET without a deadline, redirect hook,
// sink or cancel flag of its own.
Request get(std::string url) {
  Request r;
  r.url = std::move(url);
  return r;
}

// Errors begin with the method and the URL, so a check for the cause looks at the end of the
// message.
bool endsWith(const std::string& s, std::string_view tail) { return s.ends_with(tail); }

}  // namespace

TEST(HttpClient, ReturnsStatusHeadersAndBody) {
  LoopbackServer srv;
  srv.http().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Echo", req.get_header_value("X-Ask"));
    res.set_content("hi there", "text/plain");
  });
  srv.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nope", "text/plain");
  });
  srv.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + ":" + req.body, "text/plain");
  });
  srv.start();
  Client client;

  auto req = get(srv.url("/hello"));
  req.headers = {{"X-Ask", "42"}};
  auto ok = client.send(req);
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->statusText, "200 OK");
  EXPECT_EQ(ok->body, "hi there");
  EXPECT_EQ(ok->bytesRead, 8u);
  EXPECT_FALSE(ok->overLimit);
  // The server wrote X-Echo and the lookup uses lower case, as header names do not depend on case.
  EXPECT_EQ(qb::headerValue(ok->headers, "x-echo"), "42");
  EXPECT_EQ(qb::headerValue(ok->headers, "content-type"), "text/plain");
  EXPECT_EQ(ok->effectiveUrl, srv.url("/hello"));

  // An HTTP error status is still an answer: send() succeeds and keeps the body. Errors are for
  // requests that got no complete response.
  auto missing = client.send(get(srv.url("/missing")));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->statusText, "404 Not Found");
  EXPECT_EQ(missing->body, "nope");

  Request post = get(srv.url("/echo"));
  post.method = "POST";
  post.body = std::string(5000, 'x');  // large enough that curl would otherwise ask for 100-continue
  auto echoed = client.send(post);
  ASSERT_TRUE(echoed) << echoed.error().message;
  EXPECT_EQ(echoed->body, "POST:" + post.body);
}

TEST(HttpClient, StatusTextUsesTheStandardReasons) {
  EXPECT_EQ(qb::net::statusText(404), "404 Not Found");
  EXPECT_EQ(qb::net::statusText(503), "503 Service Unavailable");
  // A code without a standard reason gives the bare number, with no trailing space.
  EXPECT_EQ(qb::net::statusText(299), "299");
}

TEST(HttpClient, TransportFailureIsAnErrorNamingTheRequest) {
  int port;
  {
    LoopbackServer gone;  // stopped again: nothing listens on its port now
    // The port is known before start() is called, so a server that never ran is enough to find a
    // free one.
    port = gone.port();
  }
  Client client;
  auto url = "http://127.0.0.1:" + std::to_string(port) + "/x";
  auto req = get(url);
  // Bounds the test in case the system does not refuse the connection at once.
  req.deadline = 10s;
  auto r = client.send(req);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message.starts_with("GET " + url + ": ")) << r.error().message;
}

TEST(HttpClient, DeadlinesAndCancellationStopAWaitingRequest) {
  LoopbackServer srv;
  Gate gate;
  std::atomic<bool> cancel{false};
  // Both handlers block on the gate, so no answer can arrive before the client stops by itself;
  // that makes the expected error certain.
  srv.http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    gate.wait();
    res.set_content("late", "text/plain");
  });
  srv.http().Get("/cancel-me", [&](const httplib::Request&, httplib::Response& res) {
    cancel = true;  // the request is surely in flight now
    gate.wait();
    res.set_content("late", "text/plain");
  });
  srv.start();

  {
    Client client;
    auto req = get(srv.url("/slow"));
    req.deadline = 200ms;
    auto r = client.send(req);
    ASSERT_FALSE(r);
    EXPECT_TRUE(endsWith(r.error().message, qb::net::kDeadlineExceeded)) << r.error().message;
  }
  {
    // The client's overall time-out applies although the request has no deadline of its own.
    Client client(ClientOptions{.overallTimeout = 200ms});
    auto r = client.send(get(srv.url("/slow")));
    ASSERT_FALSE(r);
    EXPECT_TRUE(endsWith(r.error().message, qb::net::kDeadlineExceeded)) << r.error().message;
  }
  {
    Client client;
    auto req = get(srv.url("/cancel-me"));
    // The request holds a pointer, so the flag must outlive send(). It is atomic because the
    // handler sets it on a server thread while the client is waiting.
    req.cancel = &cancel;
    auto r = client.send(req);
    ASSERT_FALSE(r);
    EXPECT_TRUE(endsWith(r.error().message, qb::net::kCanceled)) << r.error().message;
  }
  {
    // Already cancelled: nothing is sent.
    std::atomic<bool> early{true};
    Client client;
    auto req = get(srv.url("/slow"));
    req.cancel = &early;
    auto r = client.send(req);
    ASSERT_FALSE(r);
    EXPECT_TRUE(endsWith(r.error().message, qb::net::kCanceled));
  }
  // Releases the handlers still blocked in wait(); their clients have already gone.
  gate.open();
}

TEST(HttpClient, RedirectsGoThroughTheHook) {
  LoopbackServer srv;
  srv.http().Get("/a/start", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // Resolved against /a/start, this climbs out of /a and gives /b/next?x=1.
    res.set_header("Location", "../b/next?x=1");  // relative to the answering URL
  });
  srv.http().Get("/b/next", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 307;
    // Passing x on as from lets the final body prove that the query survived both hops.
    res.set_header("Location", "/end?from=" + req.get_param_value("x"));
  });
  srv.http().Get("/end", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("end " + req.get_param_value("from") + " auth=" + req.get_header_value("Authorization"),
                    "text/plain");
  });
  srv.http().Post("/form", [](const httplib::Request&, httplib::Response& res) {
    res.status = 303;
    res.set_header("Location", "/seen");
  });
  srv.http().Get("/seen", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.method + " body=" + req.body, "text/plain");
  });
  srv.http().Get("/elsewhere", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // It is the same server under another name, and so a different host to the client.
    res.set_header("Location", srv.localhostUrl("/end"));
  });
  srv.start();
  Client client;

  {  // no hook: the redirect itself is the answer
    auto r = client.send(get(srv.url("/a/start")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(qb::headerValue(r->headers, "location"), "../b/next?x=1");
  }
  {  // allowed: every hop is shown to the hook with its resolved target
    std::vector<std::string> seen;
    auto req = get(srv.url("/a/start"));
    req.headers = {{"Authorization", "Bearer t"}};
    // The hook runs before the next request is sent; an empty status lets it go ahead. The count
    // starts at 1 for the first redirect.
    req.onRedirect = [&](const std::string& from, const std::string& to, int count) -> qb::Status {
      seen.push_back(std::to_string(count) + " " + from + " -> " + to);
      return {};
    };
    auto r = client.send(req);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "end 1 auth=Bearer t");  // same host keeps the credentials
    EXPECT_EQ(r->effectiveUrl, srv.url("/end?from=1"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "1 " + srv.url("/a/start") + " -> " + srv.url("/b/next?x=1"));
    EXPECT_EQ(seen[1], "2 " + srv.url("/b/next?x=1") + " -> " + srv.url("/end?from=1"));
  }
  {  // refused: the hook's text is the error
    auto req = get(srv.url("/a/start"));
    req.onRedirect = [](const std::string&, const std::string&, int count) -> qb::Status {
      if (count >= 2) return qb::fail("too many redirects");
      return {};
    };
    auto r = client.send(req);
    ASSERT_FALSE(r);
    // The error names the URL that was refused, not the one first asked for.
    EXPECT_EQ(r.error().message, "GET " + srv.url("/end?from=1") + ": too many redirects");
  }
  {  // the usual policy
    auto req = get(srv.url("/a/start"));
    // One redirect is allowed and the chain has two, so the second is stopped.
    req.onRedirect = qb::net::followRedirects(1);
    auto r = client.send(req);
    ASSERT_FALSE(r);
    EXPECT_TRUE(endsWith(r.error().message, "stopped after 1 redirects")) << r.error().message;
  }
  {  // 303 after a POST continues as a GET without the body
    Request post = get(srv.url("/form"));
    post.method = "POST";
    post.body = "a=1";
    post.onRedirect = qb::net::followRedirects();
    auto r = client.send(post);
    ASSERT_TRUE(r) << r.error().message;
    // An empty body after "body=" shows that the form data was not sent again.
    EXPECT_EQ(r->body, "GET body=");
  }
  {  // another host (localhost is not 127.0.0.1) does not get the credentials
    auto req = get(srv.url("/elsewhere"));
    req.headers = {{"Authorization", "Bearer t"}};
    req.onRedirect = qb::net::followRedirects();
    auto r = client.send(req);
    ASSERT_TRUE(r) << r.error().message;
    // The two spaces are right: /elsewhere passes no from value, so that part is empty, and so is
    // the credentials part.
    EXPECT_EQ(r->body, "end  auth=");
  }
}

// The result is meant for comparing hosts: the name is put in lower case, a port is kept if it was
// written, IPv6 brackets stay, and text that is no URL gives an empty string.
TEST(HttpClient, HostOfKeepsAWrittenPort) {
  EXPECT_EQ(qb::net::hostOf("http://LocalHost:3000/x"), "localhost:3000");
  EXPECT_EQ(qb::net::hostOf("https://example.com/x?y"), "example.com");
  EXPECT_EQ(qb::net::hostOf("https://[::1]:8443/"), "[::1]:8443");
  EXPECT_EQ(qb::net::hostOf("not a url"), "");
  // The scheme is no part of the host: http://localhost:3000 to https://localhost:3000 stays on it.
  EXPECT_EQ(qb::net::hostOf("https://localhost:3000/api"), qb::net::hostOf("http://localhost:3000/"));
}

// Reading one byte past the limit is how the client tells a body that just fits from one that is
// too long. With 100000 bytes to send, a limit of 99999 reads 100000 and reports over, while a
// limit of 100000 reads the same amount and does not.
TEST(HttpClient, BodyCapStopsAfterOneByteMore) {
  LoopbackServer srv;
  const std::string big(100000, 'z');
  srv.http().Get("/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
  srv.start();
  Client client;

  struct Case {
    std::size_t maxBytes;
    std::size_t wantRead;
    bool over;
  };
  for (auto c : {Case{1000, 1001, true}, Case{99999, 100000, true}, Case{100000, 100000, false},
                 Case{200000, 100000, false}, Case{0, 1, true}}) {
    auto req = get(srv.url("/big"));
    req.maxBytes = c.maxBytes;
    auto r = client.send(req);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->bytesRead, c.wantRead) << c.maxBytes;
    // The extra byte stays in the body, so callers have to look at overLimit before using it.
    EXPECT_EQ(r->body.size(), c.wantRead) << c.maxBytes;
    EXPECT_EQ(r->overLimit, c.over) << c.maxBytes;
  }
}

TEST(HttpClient, SinkReceivesTheBodyWhileItArrives) {
  LoopbackServer srv;
  std::mutex mu;
  std::condition_variable cv;
  std::size_t sunk = 0;
  srv.http().Get("/stream", [&](const httplib::Request&, httplib::Response& res) {
    // Despite its name, round is the number of bytes sent so far: 0, 4096, 8192, and 12288 when
    // the stream is done. Dividing it by 4096 picks the letters a, b and c.
    res.set_chunked_content_provider("application/octet-stream", [&](size_t round, httplib::DataSink& sink) {
      if (round >= 3 * 4096) {
        sink.done();
        return true;
      }
      // Each next chunk is sent only once the client's sink has seen the previous one: a client that
      // buffered the body before handing it on would never finish.
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return sunk >= round; });
      std::string chunk(4096, static_cast<char>('a' + round / 4096));
      sink.write(chunk.data(), chunk.size());
      return true;
    });
  });
  srv.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  srv.start();
  Client client;

  std::string got;
  auto req = get(srv.url("/stream"));
  // If the client did hold the body back, both sides would wait for each other; the deadline turns
  // that into a failed test instead of a hang.
  req.deadline = 30s;
  req.sink = [&](std::string_view chunk) -> qb::Status {
    got.append(chunk);
    // The server thread reads sunk under the same mutex, so the update and the wake-up cannot be
    // missed.
    std::lock_guard lock(mu);
    sunk += chunk.size();
    cv.notify_all();
    return {};
  };
  auto r = client.send(req);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(r->body.empty());
  // The body is empty because the sink took it, yet the bytes are still counted.
  EXPECT_EQ(r->bytesRead, 3u * 4096);
  EXPECT_EQ(got, std::string(4096, 'a') + std::string(4096, 'b') + std::string(4096, 'c'));

  // A sink's error stops the request with that error.
  {
    std::lock_guard lock(mu);
    sunk = 1u << 30;  // the server no longer waits for the client
  }
  auto stop = get(srv.url("/stream"));
  // Fails on the first chunk, and the text has to reach the caller after the usual method and URL.
  stop.sink = [](std::string_view) -> qb::Status { return qb::fail("disk full"); };
  auto failed = client.send(stop);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "GET " + srv.url("/stream") + ": disk full");

  {  // an error page is kept for the message, not streamed into the sink
    auto missing = get(srv.url("/missing"));
    // Shows that the sink was not called at all, which an empty result alone would not prove.
    bool called = false;
    missing.sink = [&](std::string_view) -> qb::Status {
      called = true;
      return {};
    };
    auto m = client.send(missing);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->status, 404);
    EXPECT_EQ(m->body, "not here");
    EXPECT_FALSE(called);
  }
}
