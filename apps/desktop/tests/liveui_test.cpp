// The live UI's parts without the network: path cleaning, serving rules, the page global, the manifest,
// release notes, version order and the store on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "liveui/assets.hpp"
#include "liveui/live_ui.hpp"
#include "liveui/manifest.hpp"
#include "liveui/semver.hpp"
#include "liveui/text.hpp"
#include "tests/liveui_support.hpp"

namespace {

using lt::drain;
using lt::request;
using qb::liveui::cleanPath;
namespace fs = std::filesystem;

// cleanPath turns a request path into a name relative to the tree's root, and the root itself into
// index.html. Percent escapes are decoded before the dot segments are resolved:
// /x%2f..%2f..%2f..%2fy becomes /x/../../../y, and the surplus .. segments stop at the root, which
// leaves y.
TEST(LiveUIPath, CleansLexicallyInsideTheTree) {
  struct Case {
    std::string in, want;
  };
  // The last expected name is built with its length, 5, because a plain literal would end at the
  // null byte and compare as just x.
  for (const auto& c : std::vector<Case>{
           {"", "index.html"},
           {"/", "index.html"},
           {"/index.html", "index.html"},
           {"/a/..", "index.html"},
           {"//assets///app.js", "assets/app.js"},
           {"/assets/./app.js", "assets/app.js"},
           {"/assets/", "assets"},
           {"/../../etc/passwd", "etc/passwd"},
           {"/a/b/../../../../c.js", "c.js"},
           {"/..", "index.html"},
           {"/%2e%2e/%2E%2E/secret.txt", "secret.txt"},  // encoded dots climb no higher
           {"/a%2Fb", "a/b"},                            // an encoded slash is a slash
           {"/x%2f..%2f..%2f..%2fy", "y"},
           {"/%252e%252e/x", "%2e%2e/x"},  // decoded once only
           {"/caf%C3%A9", "caf\xC3\xA9"},
           {"/100%", "100%"},  // a stray percent stays
           {"/%zz", "%zz"},
           {"/..\\..\\windows", "..\\..\\windows"},  // a backslash is an ordinary character
           {"/a\\..\\b", "a\\..\\b"},
           {"/x%00.js", std::string("x\0.js", 5)},
       }) {
    EXPECT_EQ(cleanPath(c.in), c.want) << c.in;
  }
}

// The type follows the extension of the last segment, without regard to letter case. The dot in
// dir.d belongs to a folder, so dir.d/noext has no extension and gives an empty type.
TEST(LiveUIPath, ContentTypes) {
  struct Case {
    std::string name, want;
  };
  for (const auto& c : std::vector<Case>{
           {"assets/app.js", "text/javascript; charset=utf-8"},
           {"assets/APP.MJS", "text/javascript; charset=utf-8"},
           {"a.css", "text/css; charset=utf-8"},
           {"index.html", "text/html; charset=utf-8"},
           {"ui-manifest.json", "application/json"},
           {"favicon.svg", "image/svg+xml"},
           {"font.woff2", "font/woff2"},
           {"site.webmanifest", "application/manifest+json"},
           {"icon-192.png", "image/png"},
           {"noext", ""},
           {"dir.d/noext", ""},
       }) {
    EXPECT_EQ(qb::liveui::contentType(c.name), c.want) << c.name;
  }
}

// The expected pages fix where the global goes: ahead of the page's first script, so that it is
// set when that script runs, or just before the closing head tag when there is no script. A page
// with neither is returned unchanged.
TEST(LiveUIPage, InjectsTheOriginAsAStringThatCannotCloseTheScript) {
  using qb::liveui::injectServer;
  const std::string page = "<html><head><title>Q</title><script type=module src=/a.js></script></head></html>";
  EXPECT_EQ(injectServer(page, "https://q.example"),
            "<html><head><title>Q</title><script>window.__QUILLBANK_SERVER__=\"https://q.example\";</script>"
            "<script type=module src=/a.js></script></head></html>");
  EXPECT_EQ(injectServer(page, ""),
            "<html><head><title>Q</title><script>window.__QUILLBANK_SERVER__=\"\";</script>"
            "<script type=module src=/a.js></script></head></html>");

  auto hostile = injectServer(page, "https://x\"</script><script>alert(1)</script>&\xE2\x80\xA8\\");
  EXPECT_NE(hostile.find("window.__QUILLBANK_SERVER__=\"https://x\\\"\\u003c/script\\u003e\\u003cscript\\u003e"
                         "alert(1)\\u003c/script\\u003e\\u0026\\u2028\\\\\";</script>"),
            std::string::npos)
      << hostile;
  // Exactly the page's own script elements remain.
  auto count = [](const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
  };
  // One closing tag is from the injected script and one from the page. Left unescaped, the two
  // inside the origin would bring the count to four.
  EXPECT_EQ(count(hostile, "</script>"), 2u);

  EXPECT_EQ(injectServer("<head></head><body></body>", "o"),
            "<head><script>window.__QUILLBANK_SERVER__=\"o\";</script></head><body></body>");
  EXPECT_EQ(injectServer("<p>plain</p>", "o"), "<p>plain</p>");
}

// ---- serving ----

const char* kPage =
    "<!doctype html><html><head><script type=module src=/assets/app.js></script></head><body></body></html>";

// One downloaded version, 1.1.0, lies over a built-in tree whose manifest says 1.0.0. Both have
// index.html and assets/app.js but with different text, so a body shows which tree answered.
// Members are destroyed in reverse order, so ui goes before builtIn, which it was given by
// pointer, and before the folder it works in.
struct Serving : ::testing::Test {
  lt::TempDir tmp;
  fs::path dir = tmp.path / "ui";
  qb::EmbeddedTree builtIn;
  std::unique_ptr<qb::LiveUI> ui;

  void SetUp() override {
    builtIn.add("index.html", "<html><head><script src=/assets/app.js></script></head>built-in</html>");
    builtIn.add("assets/app.js", "console.log('built-in')");
    builtIn.add("only-builtin.txt", "from the binary");
    builtIn.add("ui-manifest.json", R"({"version":"1.0.0","desktopApi":2,"files":[]})");
    lt::writeText(dir / "1.1.0/index.html", kPage);
    lt::writeText(dir / "1.1.0/assets/app.js", "console.log('1.1.0')");
    // A folder that really exists, for the request /assets/sub: it is not a file to send, so the
    // page has to answer.
    fs::create_directories(dir / "1.1.0/assets/sub");
    lt::writeText(dir / "current", "1.1.0\n");
    qb::LiveUIOptions o;
    o.dir = dir;
    o.embedded = &builtIn;
    o.base = "https://q.example";
    o.timers = std::make_shared<lt::ManualTimers>();
    ui = std::make_unique<qb::LiveUI>(o);
  }

  qb::AssetResponse serve(std::string path, qb::Headers h = {}, std::string method = "GET") {
    return ui->serve(request(std::move(path), std::move(h), std::move(method)));
  }
};

TEST_F(Serving, ThePageIsPinnedAndCarriesTheOrigin) {
  // The root, the page's own name, a route with no file behind it, a folder and a name with a null
  // byte all get the page. What the last three share is a final segment without a dot.
  for (std::string path : {"/", "/index.html", "/projects/12/board", "/assets/sub", "/x%00y"}) {
    ui->pin();  // reset to a known state, then check serving pins again
    lt::writeText(dir / "current", "1.1.0");
    auto r = serve(path);
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_EQ(qb::headerValue(r.headers, "Content-Type"), "text/html; charset=utf-8") << path;
    auto body = drain(r);
    EXPECT_EQ(body, qb::liveui::injectServer(kPage, "https://q.example")) << path;
    // The length is that of the page after the origin was put in, not the size of index.html on
    // disk.
    EXPECT_EQ(qb::headerValue(r.headers, "Content-Length"), std::to_string(body.size()));
    EXPECT_TRUE(ui->live()) << path;
  }
  // A page load with current gone serves the built-in page.
  fs::remove(dir / "current");
  // There is no pin() call here: the page load itself has to find current gone and change the
  // active tree.
  auto r = serve("/");
  EXPECT_NE(drain(r).find("built-in"), std::string::npos);
  EXPECT_FALSE(ui->live());
  EXPECT_TRUE(qb::headerValue(r.headers, "Last-Modified").empty());  // built-in files have no time
}

TEST_F(Serving, FilesComeFromTheActiveTreeThenTheBuiltInOne) {
  // Loading the page pins the tree from which the file requests below are answered.
  serve("/");
  struct Case {
    std::string path;
    int status;
    std::string body, type;
  };
  // A missing name with a dot in its last segment is a 404 and not the page; the trailing dot of
  // board. is enough. The path with %00 must not be cut at the null byte, since that would find
  // assets/app.js and answer 200.
  for (const auto& c : std::vector<Case>{
           {"/assets/app.js", 200, "console.log('1.1.0')", "text/javascript; charset=utf-8"},
           {"/only-builtin.txt", 200, "from the binary", "text/plain; charset=utf-8"},
           {"/../../only-builtin.txt", 200, "from the binary", "text/plain; charset=utf-8"},
           {"/assets/missing.js", 404, "404 page not found\n", "text/plain; charset=utf-8"},
           {"/projects/12/board.", 404, "404 page not found\n", "text/plain; charset=utf-8"},
           {"/../../etc/passwd.txt", 404, "404 page not found\n", "text/plain; charset=utf-8"},
           {"/assets/app.js%00.css", 404, "404 page not found\n", "text/plain; charset=utf-8"},
       }) {
    auto r = serve(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(drain(r), c.body) << c.path;
    EXPECT_EQ(qb::headerValue(r.headers, "Content-Type"), c.type) << c.path;
  }
  // With the built-in copy active the same names come from the binary.
  fs::remove(dir / "current");
  // The page load makes the built-in tree active, so the next request no longer finds the 1.1.0
  // script although it is still on disk.
  serve("/");
  auto r = serve("/assets/app.js");
  EXPECT_EQ(drain(r), "console.log('built-in')");
}

// What can be answered without the disk is answered the same; the page and its routes (which pin) and
// any file of a downloaded version are left to serve().
TEST_F(Serving, FromMemoryOnlyWhatNeedsNoDisk) {
  // An empty result means that the request cannot be answered from memory and has to go through
  // serve().
  auto now = [this](std::string path, qb::Headers h = {}, std::string method = "GET") {
    return ui->serveFromMemory(request(std::move(path), std::move(h), std::move(method)));
  };
  serve("/");
  ASSERT_TRUE(ui->live());
  // With 1.1.0 active even /only-builtin.txt is declined: whether the downloaded version has a
  // file of that name, which would come first, can only be learned from the disk.
  for (std::string path : {"/", "/index.html", "/assets/app.js", "/only-builtin.txt", "/projects/12/board"}) {
    EXPECT_FALSE(now(path)) << path;
  }
  fs::remove(dir / "current");
  serve("/");
  ASSERT_FALSE(ui->live());
  // The pointer names 1.1.0 again, but no page is loaded after this, so the built-in tree stays
  // active. A page request answered from memory here would miss the change, which is why it has to
  // be declined.
  lt::writeText(dir / "current", "1.1.0");
  for (std::string path : {"/", "/index.html", "/projects/12/board"}) {
    EXPECT_FALSE(now(path)) << path;
    EXPECT_FALSE(ui->live()) << path;  // not pinned: that is serve()'s
  }
  struct Case {
    std::string path;
    qb::Headers headers;
    std::string method;
  };
  // Each request takes both ways and must give the same status, headers and body: a whole file, a
  // range, a HEAD, a 404 and a 405. None of them loads the page, so the serve() call for one row
  // does not pin 1.1.0 and spoil the next.
  for (const auto& c : std::vector<Case>{{"/assets/app.js", {}, "GET"},
                                         {"/assets/app.js", {{"Range", "bytes=8-10"}}, "GET"},
                                         {"/assets/app.js", {}, "HEAD"},
                                         {"/assets/missing.js", {}, "GET"},
                                         {"/index.html", {}, "POST"}}) {
    auto fast = now(c.path, c.headers, c.method);
    ASSERT_TRUE(fast) << c.path;
    auto slow = ui->serve(request(c.path, c.headers, c.method));
    EXPECT_EQ(fast->status, slow.status) << c.path;
    EXPECT_EQ(fast->headers, slow.headers) << c.path;
    EXPECT_EQ(fast->body == nullptr, slow.body == nullptr) << c.path;
    if (fast->body) {
      EXPECT_TRUE(fast->body->contiguous()) << c.path;
    }
    EXPECT_EQ(drain(*fast), drain(slow)) << c.path;
  }
}

TEST_F(Serving, OnlyGetAndHead) {
  // Method names are compared with regard to letter case, so a lower-case get is refused too.
  for (std::string m : {"POST", "PUT", "OPTIONS", "DELETE", "get", "PATCH"}) {
    auto r = serve("/index.html", {}, m);
    EXPECT_EQ(r.status, 405) << m;
    EXPECT_EQ(drain(r), "method not allowed\n") << m;
    EXPECT_EQ(qb::headerValue(r.headers, "Allow"), "GET, HEAD");
  }
  serve("/");
  auto head = serve("/assets/app.js", {}, "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, nullptr);
  // HEAD reports the length that GET would send: 20 bytes for console.log('1.1.0'), and 19 below
  // for the 404 text with its line break.
  EXPECT_EQ(qb::headerValue(head.headers, "Content-Length"), "20");
  auto missing = serve("/assets/missing.js", {}, "HEAD");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, nullptr);
  EXPECT_EQ(qb::headerValue(missing.headers, "Content-Length"), "19");
  auto page = serve("/", {}, "HEAD");
  EXPECT_EQ(page.body, nullptr);
  EXPECT_EQ(qb::headerValue(page.headers, "Content-Length"),
            std::to_string(qb::liveui::injectServer(kPage, "https://q.example").size()));
}

TEST_F(Serving, ByteRanges) {
  serve("/");
  const std::string file = "console.log('1.1.0')";  // 20 bytes
  struct Case {
    std::string range;
    int status;
    std::string body, contentRange;
  };
  // Positions count from 0 and both ends are included. For 20 bytes, -4 means 20 - 4 = 16 up to
  // 19, and an end of 100 is cut to 19. A readable range that covers no byte gets a 416 that
  // states the size; one that is backwards or cannot be parsed gets a 416 without Content-Range.
  // The three ranges in the last row add up to 30 bytes, more than the 20 of the file.
  for (const auto& c : std::vector<Case>{
           {"bytes=0-6", 206, "console", "bytes 0-6/20"},
           {"bytes=8-", 206, "log('1.1.0')", "bytes 8-19/20"},
           {"bytes=-4", 206, ".0')", "bytes 16-19/20"},
           {"bytes=15-100", 206, "1.0')", "bytes 15-19/20"},
           {"bytes=-100", 206, file, "bytes 0-19/20"},
           {"bytes=20-", 416, "invalid range: failed to overlap\n", "bytes */20"},
           {"bytes=-0", 416, "invalid range: failed to overlap\n", "bytes */20"},
           {"bytes=5-2", 416, "invalid range\n", ""},
           {"bytes=x-1", 416, "invalid range\n", ""},
           {"lines=1-2", 416, "invalid range\n", ""},
           {"bytes=0-9,0-9,0-9", 200, file, ""},  // more than the file: sent whole
       }) {
    auto r = serve("/assets/app.js", {{"Range", c.range}});
    EXPECT_EQ(r.status, c.status) << c.range;
    auto body = drain(r);
    EXPECT_EQ(body, c.body) << c.range;
    EXPECT_EQ(qb::headerValue(r.headers, "Content-Range"), c.contentRange) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(qb::headerValue(r.headers, "Content-Length"), std::to_string(body.size())) << c.range;
    }
  }

  auto multi = serve("/assets/app.js", {{"Range", "bytes=0-0, 19-19"}});
  EXPECT_EQ(multi.status, 206);
  auto type = qb::headerValue(multi.headers, "Content-Type");
  ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary=")) << type;
  // The boundary is taken from the header, so the test holds for whatever value it has, but the
  // body must use the same one.
  auto b = type.substr(type.find('=') + 1);
  auto body = drain(multi);
  // Each part has its own Content-Range and the file's type. The line break before a boundary
  // belongs to the boundary, so the data of the parts is just c, byte 0, and the closing bracket,
  // byte 19.
  EXPECT_EQ(body, "--" + b +
                      "\r\nContent-Range: bytes 0-0/20\r\nContent-Type: text/javascript; charset=utf-8\r\n\r\nc" +
                      "\r\n--" + b +
                      "\r\nContent-Range: bytes 19-19/20\r\nContent-Type: text/javascript; charset=utf-8\r\n\r\n)" +
                      "\r\n--" + b + "--\r\n");
  EXPECT_EQ(qb::headerValue(multi.headers, "Content-Length"), std::to_string(body.size()));

  // A range of the page applies to the page as served, with the origin in it.
  auto pageRange = serve("/", {{"Range", "bytes=0-14"}});
  EXPECT_EQ(pageRange.status, 206);
  // Both ends count, so 0-14 is 15 bytes, exactly the doctype.
  EXPECT_EQ(drain(pageRange), "<!doctype html>");
}

TEST_F(Serving, ConditionalRequests) {
  serve("/");
  auto first = serve("/assets/app.js");
  auto lastModified = qb::headerValue(first.headers, "Last-Modified");
  ASSERT_FALSE(lastModified.empty());
  EXPECT_EQ(qb::headerValue(first.headers, "Accept-Ranges"), "bytes");
  struct stat st{};
  ::stat((dir / "1.1.0/assets/app.js").c_str(), &st);
  // HTTP dates hold whole seconds, so the fraction in st_mtim is dropped. The times a minute
  // before and after differ from the file's even at that precision.
  EXPECT_EQ(lastModified, qb::liveui::httpDate(st.st_mtim.tv_sec));
  auto later = qb::liveui::httpDate(st.st_mtim.tv_sec + 60);
  auto earlier = qb::liveui::httpDate(st.st_mtim.tv_sec - 60);

  struct Case {
    qb::Headers headers;
    int status;
  };
  // None of the quoted tags matches this file, while * matches because the file exists. A date
  // that cannot be parsed is ignored, so the file is sent. When If-Range does not match, the range
  // is dropped and the whole file comes with a 200; when it matches, the one byte asked for comes
  // with a 206.
  for (const auto& c : std::vector<Case>{
           {{{"If-Modified-Since", lastModified}}, 304},
           {{{"If-Modified-Since", later}}, 304},
           {{{"If-Modified-Since", earlier}}, 200},
           {{{"If-Modified-Since", "not a date"}}, 200},
           {{{"If-None-Match", "*"}}, 304},
           {{{"If-None-Match", "\"abc\""}, {"If-Modified-Since", lastModified}}, 200},  // the tag list decides
           {{{"If-Match", "\"abc\""}}, 412},
           {{{"If-Match", "*"}}, 200},
           {{{"If-Unmodified-Since", earlier}}, 412},
           {{{"If-Unmodified-Since", lastModified}}, 200},
           {{{"Range", "bytes=0-0"}, {"If-Range", lastModified}}, 206},
           {{{"Range", "bytes=0-0"}, {"If-Range", earlier}}, 200},
           {{{"Range", "bytes=0-0"}, {"If-Range", "\"tag\""}}, 200},
       }) {
    auto r = serve("/assets/app.js", c.headers);
    EXPECT_EQ(r.status, c.status) << c.headers[0].first << ": " << c.headers[0].second;
    // A 304 tells the client to go on using its copy, so it has no body and no type, but it
    // repeats the date.
    if (c.status == 304) {
      EXPECT_EQ(r.body, nullptr);
      EXPECT_TRUE(qb::headerValue(r.headers, "Content-Type").empty());
      EXPECT_EQ(qb::headerValue(r.headers, "Last-Modified"), lastModified);
    }
  }
  // The other date forms are understood too.
  std::tm tm{};
  time_t t = st.st_mtim.tv_sec;
  // HTTP dates are in UTC, so the fields must not come from localtime_r, which would shift them by
  // the machine's time zone.
  gmtime_r(&t, &tm);
  char rfc850[64], asctime[64];
  // HTTP dates use English names whatever the locale is, whereas the names strftime writes for %A
  // and %b follow it.
  static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // This form has only two digits for the year: 2025 is 125 in tm_year and is written 25, so the
  // parser has to find the century itself.
  std::snprintf(rfc850, sizeof rfc850, "%s, %02d-%s-%02d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The precision in %.3s cuts Sunday to Sun, and %2d pads a one-digit day with a space, as
  // asctime does. No zone is written; the parser has to take the time as UTC.
  std::snprintf(asctime, sizeof asctime, "%.3s %s %2d %02d:%02d:%02d %d", days[tm.tm_wday], months[tm.tm_mon],
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  EXPECT_EQ(qb::liveui::parseHttpDate(rfc850), t) << rfc850;
  EXPECT_EQ(qb::liveui::parseHttpDate(asctime), t) << asctime;

  // Built-in files have no time, so a date never makes them 304.
  auto builtIn = serve("/only-builtin.txt", {{"If-Modified-Since", later}});
  EXPECT_EQ(builtIn.status, 200);
}

// These are guesses from the content alone: white space before the doctype is skipped, a PNG is
// known by its signature, and control bytes such as 01 rule out plain text.
TEST(LiveUIServing, UnknownTypesAreSniffed) {
  EXPECT_EQ(qb::liveui::sniffContentType("  <!DOCTYPE html><p>"), "text/html; charset=utf-8");
  EXPECT_EQ(qb::liveui::sniffContentType("\x89PNG\r\n\x1A\nxxxx"), "image/png");
  EXPECT_EQ(qb::liveui::sniffContentType("just words"), "text/plain; charset=utf-8");
  EXPECT_EQ(qb::liveui::sniffContentType(std::string("\x01\x02\x03", 3)), "application/octet-stream");
}

// ---- manifest ----

std::string hash64(char c = 'a') { return std::string(64, c); }

// The 2 is desktopApi and the last member, the releases, stays empty. The default version is
// valid, so a case about files fails only because of its files.
qb::LiveManifest manifestWith(std::vector<qb::LiveManifestFile> files, std::string version = "1.2.0") {
  return {std::move(version), 2, std::move(files), {}};
}

// The record holds the hash before the size, but the helper takes the size first, so a case about
// sizes need not spell out a hash.
qb::LiveManifestFile file(std::string path, std::int64_t size = 1, std::string sha = hash64()) {
  return {std::move(path), std::move(sha), size};
}

// Limits are tried on both sides: 2000 files pass and 2001 fail, 20971520 bytes (20 MiB) pass and
// one more fails, a version of 64 characters passes and one of 65 fails. A hash needs exactly 64
// hex digits, in either letter case.
TEST(LiveUIManifest, Validation) {
  std::vector<qb::LiveManifestFile> many;
  // The paths f0 to f1999 are all different, since a repeated path is an error of its own. The
  // first is then renamed, because a manifest without index.html at its root fails.
  for (int i = 0; i < 2000; ++i) many.push_back(file("f" + std::to_string(i)));
  many[0].path = "index.html";
  auto tooMany = many;
  tooMany.push_back(file("extra"));
  struct Case {
    qb::LiveManifest m;
    std::string error;  // empty: valid
  };
  // Paths are refused, not cleaned, unless they are already plain relative names with forward
  // slashes. A version names a folder in the store, so it may hold no slash; .tmp- is refused
  // because names with that mark are temporary and are removed at start-up. The last two rows, and
  // the missing index.html, show the order: version, then the files one by one, then the page.
  std::vector<Case> cases = {
      {manifestWith({file("index.html")}), ""},
      {manifestWith(many), ""},
      {manifestWith({file("index.html", 20971520)}), ""},
      {manifestWith({file("index.html", 0, hash64('F'))}), ""},
      {manifestWith({file("index.html")}, std::string(64, '9')), ""},
      {manifestWith({file("index.html")}, "1.0.0-rc.1+build_7"), ""},
      {manifestWith({file("index.html")}, std::string(65, '9')), "bad version \"" + std::string(65, '9') + "\""},
      {manifestWith({file("index.html")}, ".1.0"), "bad version \".1.0\""},
      {manifestWith({file("index.html")}, "-1.0"), "bad version \"-1.0\""},
      {manifestWith({file("index.html")}, ""), "bad version \"\""},
      {manifestWith({file("index.html")}, "1.0/x"), "bad version \"1.0/x\""},
      {manifestWith({file("index.html")}, "1.0\n"), "bad version \"1.0\\n\""},
      {manifestWith({file("index.html")}, "2.0.0.tmp-abc"), "bad version \"2.0.0.tmp-abc\""},
      {manifestWith({file("index.html")}, "2.0.0-x.tmp-"), "bad version \"2.0.0-x.tmp-\""},
      {manifestWith({}), "bad file count 0"},
      {manifestWith(tooMany), "bad file count 2001"},
      {manifestWith({file("index.html"), file("../x")}), "unsafe path \"../x\""},
      {manifestWith({file("index.html"), file("a/../x")}), "unsafe path \"a/../x\""},
      {manifestWith({file("index.html"), file("/abs")}), "unsafe path \"/abs\""},
      {manifestWith({file("index.html"), file("dir/")}), "unsafe path \"dir/\""},
      {manifestWith({file("index.html"), file("a//b")}), "unsafe path \"a//b\""},
      {manifestWith({file("index.html"), file("./a")}), "unsafe path \"./a\""},
      {manifestWith({file("index.html"), file(".")}), "unsafe path \".\""},
      {manifestWith({file("index.html"), file("")}), "unsafe path \"\""},
      {manifestWith({file("index.html"), file("a\\b")}), "unsafe path \"a\\\\b\""},
      {manifestWith({file("index.html"), file("c:x")}), "unsafe path \"c:x\""},
      {manifestWith({file("index.html"), file("bad\xFFutf8")}), "unsafe path \"bad\\xffutf8\""},
      {manifestWith({file("index.html"), file(std::string("a\0b", 3))}), "unsafe path \"a\\x00b\""},
      {manifestWith({file("index.html"), file("a.js"), file("a.js")}), "unsafe path \"a.js\""},
      {manifestWith({file("index.html", 20971521)}), "bad size for \"index.html\""},
      {manifestWith({file("index.html", -1)}), "bad size for \"index.html\""},
      {manifestWith({file("index.html", 1, std::string(63, 'a'))}), "bad sha256 for \"index.html\""},
      {manifestWith({file("index.html", 1, std::string(66, 'a'))}), "bad sha256 for \"index.html\""},
      {manifestWith({file("index.html", 1, std::string(63, 'a') + "g")}), "bad sha256 for \"index.html\""},
      {manifestWith({file("app.js"), file("assets/index.html")}), "manifest has no index.html"},
      // The first failure wins, in the order the checks run.
      {manifestWith({file("../x", -1)}, "_bad"), "bad version \"_bad\""},
      {manifestWith({file("a", -1), file("../x")}), "bad size for \"a\""},
  };
  for (const auto& c : cases) {
    auto st = c.m.validate();
    if (c.error.empty()) {
      // The text after << is evaluated only when the check fails, so error() is not called on a
      // valid result.
      EXPECT_TRUE(st.has_value()) << c.m.version << ": " << st.error().message;
    } else {
      ASSERT_FALSE(st.has_value()) << c.error;
      EXPECT_EQ(st.error().message, c.error);
    }
  }
}

// Unknown members such as extra and mode are skipped, and a release without notes gets an empty
// list. Decoding checks types, not rules: the hash AB is accepted here, though validate() would
// refuse it for its length.
TEST(LiveUIManifest, DecodesMembersWithoutRegardToCase) {
  auto m = qb::decodeManifest(R"({"VERSION":"1.2.0","desktopapi":2,"extra":{"x":[1]},
    "Files":[{"PATH":"index.html","Sha256":"AB","size":5,"mode":1}],
    "releases":[{"Version":"1.2.0","NOTES":["a","b"]},{"version":"1.1.0"}]})");
  ASSERT_TRUE(m.has_value()) << m.error().message;
  EXPECT_EQ(m->version, "1.2.0");
  EXPECT_EQ(m->desktopApi, 2);
  ASSERT_EQ(m->files.size(), 1u);
  EXPECT_EQ(m->files[0].path, "index.html");
  EXPECT_EQ(m->files[0].sha256, "AB");
  EXPECT_EQ(m->files[0].size, 5);
  ASSERT_EQ(m->releases.size(), 2u);
  EXPECT_EQ(m->releases[0].notes, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(m->releases[1].notes.empty());

  // One member of the wrong type fails the whole text; neither "2" nor 2.5 is converted.
  // 18446744073709551615 is 2^64 - 1, too large for the signed 64-bit size. Text after the closing
  // brace is an error as well.
  for (std::string bad :
       {"", "{", "[1]", R"({"version":1})", R"({"desktopApi":"2"})", R"({"desktopApi":2.5})", R"({"files":{}})",
        R"({"files":[{"size":"1"}]})", R"({"files":[{"size":18446744073709551615}]})",
        R"({"releases":[{"notes":[1]}]})", "{\"version\":\"\xFF\"}", R"({"a":1} x)"}) {
    EXPECT_FALSE(qb::decodeManifest(bad).has_value()) << bad;
  }
  auto msg = qb::decodeManifest("{\"version\":").error().message;
  // The JSON library starts its messages with an identifier in square brackets. That has to be cut
  // off while the readable part stays.
  EXPECT_EQ(msg.find("[json"), std::string::npos) << msg;
  EXPECT_NE(msg.find("parse error"), std::string::npos) << msg;
}

TEST(LiveUIManifest, CleanReleases) {
  std::vector<qb::LiveUIRelease> in;
  // Trimming covers Unicode white space too: E2 80 83 is U+2003 and E3 80 80 is U+3000. Notes left
  // empty by it are dropped, so two of the four remain.
  in.push_back({"1.3.0", {"  first  ", "", "   ", "\xE2\x80\x83 em-spaced \xE3\x80\x80"}});
  in.push_back({"bad/version", {"dropped"}});
  in.push_back({"1.2.0", {" ", "\t"}});  // all blank: dropped
  std::string longNote;
  // An odd i adds two bytes and an even one adds a single byte. The first 500 code points hold 250
  // of each, 250 * 2 + 250 = 750 bytes, and a cut made by bytes could split a character.
  for (int i = 0; i < 600; ++i) longNote += (i % 2 ? "\xC3\xA9" : "e");  // 600 code points, 900 bytes
  in.push_back({"1.1.0", {longNote}});
  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("n" + std::to_string(i));
  in.push_back({"1.0.0", many});
  for (int i = 0; i < 30; ++i) in.push_back({"0." + std::to_string(i), {"x"}});

  auto out = qb::cleanReleases(in);
  // Of 35 releases, two are dropped and do not use up places among the 20. 1.3.0, 1.1.0 and 1.0.0
  // take indexes 0 to 2 and 0.0 takes index 3, so index 19 is 0.16.
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ(out[0], (qb::LiveUIRelease{"1.3.0", {"first", "em-spaced"}}));
  EXPECT_EQ(out[1].version, "1.1.0");
  // Asking for 1000 code points returns the whole note when it is shorter, so this measures all of
  // it.
  EXPECT_EQ(qb::liveui::firstCodePoints(out[1].notes[0], 1000).size(), 750u);  // 500 code points
  EXPECT_EQ(out[1].notes[0], std::string(qb::liveui::firstCodePoints(longNote, 500)));
  EXPECT_EQ(out[2].version, "1.0.0");
  EXPECT_EQ(out[2].notes.size(), 20u);
  EXPECT_EQ(out[2].notes.back(), "n19");
  EXPECT_EQ(out[19].version, "0.16");
}

// ---- versions ----

TEST(LiveUIVersion, ParseSemver) {
  // The values stand for prerelease text, build number, major, minor and patch: 1.0.0-beta+12 is
  // beta, 12, 1, 0, 0. A missing minor or patch is 0, and so is a build that is not a plain
  // number. If the main numbers cannot be read, or do not fit as in the last row, the result is
  // the empty value as a whole: 1.2.x-rc+4 keeps neither rc nor 4.
  struct Case {
    std::string in;
    qb::Semver want;
  };
  for (const auto& c : std::vector<Case>{
           {"1.2.3", {"", 0, 1, 2, 3}},
           {"v1.2.3", {"", 0, 1, 2, 3}},
           {"vv1.2.3", {}},
           {"1.2", {"", 0, 1, 2, 0}},
           {"7", {"", 0, 7, 0, 0}},
           {"01.002.0003", {"", 0, 1, 2, 3}},
           {"1.0.0-rc.1", {"rc.1", 0, 1, 0, 0}},
           {"1.0.0-beta+12", {"beta", 12, 1, 0, 0}},
           {"1.0.0+5", {"", 5, 1, 0, 0}},
           {"1.0.0+x", {"", 0, 1, 0, 0}},
           {"1.0.0+-3", {"", 0, 1, 0, 0}},
           {"1.0.0+5-rc", {"", 0, 1, 0, 0}},  // the build part is cut first and is not a number
           {"1.0.0-rc-2", {"rc-2", 0, 1, 0, 0}},
           {"1.2.3.4", {}},
           {"1..2", {}},
           {"1.", {}},
           {"", {}},
           {"x.y.z", {}},
           {"1.2.x-rc+4", {}},
           {"99999999999999999999.0.0", {}},
       }) {
    EXPECT_EQ(qb::parseSemver(c.in), c.want) << c.in;
  }
}

TEST(LiveUIVersion, Newer) {
  struct Case {
    std::string a, b;
    bool newer;
  };
  // The main numbers are compared as numbers, so 10.0.0 is newer than 9.9.9. If they are equal, a
  // version without a prerelease wins, then prereleases compare as text: rc.2 comes after rc.10
  // because 2 sorts after 1. The build decides last, so beta+1 beats alpha+9. Text that cannot be
  // parsed ranks as 0.0.0, and equal versions are not newer either way round.
  for (const auto& c : std::vector<Case>{
           {"0.19.1", "0.19.0", true},
           {"0.19.0", "0.19.1", false},
           {"v1.2.0", "1.2.0", false},
           {"1.2.0", "v1.2.0", false},
           {"1.0.0", "1.0.0-rc.1", true},
           {"1.0.0-rc.1", "1.0.0", false},
           {"1.0.0+5", "1.0.0+4", true},
           {"1.0.0+5", "1.0.0", true},
           {"1.0.0", "1.0.0+5", false},
           {"1.0.0-beta+1", "1.0.0-alpha+9", true},
           {"1.0.0-alpha+9", "1.0.0-beta+1", false},
           {"1.0", "1.0.0", false},
           {"1.0.0", "1.0", false},
           {"1.0.0-rc.2", "1.0.0-rc.10", true},
           {"2.0.0", "10.0.0", false},
           {"10.0.0", "9.9.9", true},
           {"garbage", "0.0.0", false},
           {"0.0.1", "garbage", true},
           {"garbage", "0.0.0-rc", true},
           {"1.1.0", "1.0.9", true},
           {"1.0.9", "1.1.0", false},
       }) {
    EXPECT_EQ(qb::versionNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
  }
}

// ---- the store ----

struct Store : ::testing::Test {
  lt::TempDir tmp;
  fs::path dir = tmp.path / "ui";
  std::unique_ptr<qb::LiveUI> ui;
  void SetUp() override {
    qb::LiveUIOptions o;
    o.dir = dir;
    o.timers = std::make_shared<lt::ManualTimers>();
    ui = std::make_unique<qb::LiveUI>(o);
  }
};

TEST_F(Store, FilesAndBadVersions) {
  // A file that does not exist reads as empty text, the same as an empty one.
  EXPECT_EQ(ui->readFile("current"), "");
  ASSERT_TRUE(ui->writeFile("current", "  1.2.0 \n"));
  EXPECT_EQ(lt::readText(dir / "current"), "  1.2.0 \n");  // written exactly
  // Reading trims the text, so a pointer that ends in a line break still equals the name of its
  // version folder.
  EXPECT_EQ(ui->readFile("current"), "1.2.0");
  struct stat st{};
  ::stat((dir / "current").c_str(), &st);
  // st_mode also holds the file type, which the mask removes. 0600 means that only the owner may
  // read or write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary file left

  EXPECT_TRUE(ui->badVersions().empty());
  ASSERT_TRUE(ui->markBad("1.2.0"));
  // A version already in the list is not added again, so the file below has two lines after three
  // calls.
  ASSERT_TRUE(ui->markBad("1.2.0"));
  ASSERT_TRUE(ui->markBad("1.3.0"));
  EXPECT_EQ(lt::readText(dir / "bad"), "1.2.0\n1.3.0\n");
  // The list is read line by line: blanks around a version and empty lines are ignored, and the
  // last line counts without a line break.
  lt::writeText(dir / "bad", " 1.2.0 \n\n\t1.3.0\n1.4.0");
  EXPECT_EQ(ui->badVersions(), (std::set<std::string>{"1.2.0", "1.3.0", "1.4.0"}));
}

TEST_F(Store, InstalledAndUsable) {
  lt::writeText(dir / "1.0.0/index.html", "x");
  fs::create_directories(dir / "1.1.0/index.html");  // a folder, not a page
  lt::writeText(dir / "a/b/index.html", "x");
  lt::writeText(dir / "1.2.0/index.htm", "x");
  lt::writeText(dir / "elsewhere/index.html", "x");
  fs::create_directories(dir / "1.3.0");
  fs::create_symlink(dir / "elsewhere/index.html", dir / "1.3.0/index.html");
  EXPECT_TRUE(ui->installed("1.0.0"));
  EXPECT_FALSE(ui->installed("1.1.0"));
  // The page a/b/index.html does exist, and ../ui/1.0.0 leads back to an installed version. Both
  // are refused for their form, since a version has to be a single folder name.
  EXPECT_FALSE(ui->installed("a/b"));
  EXPECT_FALSE(ui->installed("../ui/1.0.0"));
  EXPECT_FALSE(ui->installed("1.2.0"));
  EXPECT_TRUE(ui->installed("1.3.0"));  // symbolic links are followed
  EXPECT_FALSE(ui->installed(""));

  EXPECT_TRUE(ui->usable("1.0.0"));
  // The files of 1.0.0 stay as they are; the mark alone makes the version unusable.
  ASSERT_TRUE(ui->markBad("1.0.0"));
  EXPECT_FALSE(ui->usable("1.0.0"));
  EXPECT_FALSE(ui->usable(""));
}

// 0.0.0 is the answer whenever no valid version can be had: no tree, no manifest, a version that
// is not allowed, or text that is not JSON. Callers therefore get a version they can compare in
// every one of these cases.
TEST(LiveUIStore, EmbeddedVersion) {
  EXPECT_EQ(qb::readEmbeddedVersion(nullptr), "0.0.0");
  qb::EmbeddedTree t;
  EXPECT_EQ(qb::readEmbeddedVersion(&t), "0.0.0");
  // This manifest lists no files and would fail validate(), yet its version is used: only the
  // version is checked here.
  t.add("ui-manifest.json", R"({"Version":"0.19.0","files":[]})");
  EXPECT_EQ(qb::readEmbeddedVersion(&t), "0.19.0");
  // Adding a name again replaces its content, so each step below tests the manifest added last.
  t.add("ui-manifest.json", R"({"version":"../x"})");
  EXPECT_EQ(qb::readEmbeddedVersion(&t), "0.0.0");
  t.add("ui-manifest.json", "not json");
  EXPECT_EQ(qb::readEmbeddedVersion(&t), "0.0.0");
}

TEST(LiveUIText, QuoteEscapesWhatCouldMislead) {
  using qb::liveui::quote;
  // The quotes around the text are part of the result. The messages that validate() gives for bad
  // versions and paths are expected in this form.
  EXPECT_EQ(quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(quote("tab\there\n"), "\"tab\\there\\n\"");
  EXPECT_EQ(quote(std::string("\x01\x7f", 2)), "\"\\x01\\x7f\"");
  EXPECT_EQ(quote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  // U+2028 and U+FEFF are valid but cannot be seen, so they are written as escapes, while the
  // accented letter above and the emoji below keep their bytes.
  EXPECT_EQ(quote("\xE2\x80\xA8\xEF\xBB\xBF"), "\"\\u2028\\ufeff\"");
  EXPECT_EQ(quote("\xF0\x9F\x98\x80"), "\"\xF0\x9F\x98\x80\"");
  // C3 opens a two-byte sequence, but nothing follows it, so it is not valid UTF-8 and is shown as
  // a single byte.
  EXPECT_EQ(quote("\xC3"), "\"\\xc3\"");
}

}  // namespace
