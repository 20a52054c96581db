// Request paths and request headers against the asset handler (built-in tree, no disk): the cleaned
// name never leaves the tree, the page global never ends its script early, and every answer's
// Content-Length is what its body holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.hpp"
#include "liveui/assets.hpp"
#include "liveui/live_ui.hpp"

namespace {

using qb::fuzz::check;

// Splits the input into exactly seven fields, so callers can index 0 to 6 without checks. Missing
// lines become empty views, and text after the seventh line is dropped. The views point into the
// input.
std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  while (out.size() < 7) {
    auto nl = s.find('\n');
    out.push_back(s.substr(0, nl));
    if (nl == std::string_view::npos) break;
    s.remove_prefix(nl + 1);
  }
  out.resize(7);
  return out;
}

// Built once and reused for every input. The options keep a pointer to the tree, so the tree is
// static as well and is constructed before the handler.
qb::LiveUI& handler() {
  static qb::EmbeddedTree tree = [] {
    qb::EmbeddedTree t;
    t.add("index.html", "<html><head><script src=/assets/app.js></script></head><body></body></html>");
    t.add("assets/app.js", std::string(3000, 'x'));
    t.add("a.txt", "hello");
    t.add("empty", "");
    t.add("ui-manifest.json", R"({"version":"1.0.0"})");
    return t;
  }();
  static qb::LiveUI ui([] {
    qb::LiveUIOptions o;
    o.embedded = &tree;
    return o;
  }());
  return ui;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto f = lines(in);

  auto name = qb::liveui::cleanPath(f[0]);
  check(!name.empty() && name.front() != '/' && name.back() != '/');
  // Walks the name one segment at a time: "a/b" checks "a" from 0, then "b" from 2, and stops when
  // no slash is left.
  for (std::size_t start = 0;;) {
    auto slash = name.find('/', start);
    auto seg = std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    check(!seg.empty() && seg != "." && seg != "..");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }

  auto literal = qb::liveui::scriptString(f[1]);
  for (char c : literal) check(c != '<' && c != '>' && c != '&' && c != '\n' && c != '\r');
  // These bytes are U+2028 and U+2029 in UTF-8, which older JavaScript treats as line ends inside
  // a string.
  check(literal.find("\xE2\x80\xA8") == std::string::npos && literal.find("\xE2\x80\xA9") == std::string::npos);

  qb::AssetRequest req;
  // The length of the last line picks the method: 1, 4 or 7 bytes give HEAD, an empty line gives
  // GET.
  req.method = (f[6].size() % 3 == 1) ? "HEAD" : "GET";
  req.path = std::string(f[0]);
  const char* names[] = {"Range", "If-Modified-Since", "If-None-Match", "If-Range", "If-Match"};
  for (int i = 0; i < 5; ++i) {
    // An empty line leaves its header out, so requests with few or no conditions are reached too.
    if (!f[i + 1].empty()) req.headers.emplace_back(names[i], std::string(f[i + 1]));
  }
  auto& ui = handler();
  ui.setBase(std::string(f[1]));
  auto r = ui.serve(req);
  std::string body;
  if (r.body) {
    char buf[1024];
    for (;;) {
      // The 3000-byte asset does not fit the buffer, so its full body takes at least three reads.
      auto n = r.body->read(buf, sizeof buf);
      check(n.has_value());
      if (*n == 0) break;
      body.append(buf, *n);
    }
  }
  auto length = qb::headerValue(r.headers, "Content-Length");
  // These two statuses may come without a length. For HEAD the length must be present but is not
  // compared, since there is no body.
  if (r.status != 304 && r.status != 412) {
    check(!length.empty());
    if (req.method == "GET") check(length == std::to_string(body.size()));
  }
  if (req.method == "HEAD") check(!r.body);
  return 0;
}
