/*
 * Turns a request for a UI file into a complete HTTP answer. A URL path is reduced to a relative
 * name, the name is opened as Content (a descriptor, borrowed memory or an owned string), and
 * serveContent weighs the conditional headers, settles the type, resolves byte ranges and returns
 * status, headers and a lazily read body. The body shares ownership of its Content, so the source
 * outlives the call that built the response. Content-Length is fixed before the first byte is
 * read, so the body must deliver exactly that many bytes or fail.
 */
#include "liveui/assets.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <unordered_map>
#include <vector>

#include "liveui/text.hpp"
#include "net/http.hpp"

namespace qb::liveui {
namespace {

// Answers -1 for anything but a hexadecimal digit; cleanPath relies on that to leave a malformed
// escape as it was written.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---- content types ----

// Types this app's own files need, then the usual web types; the system's table covers the rest.
const std::unordered_map<std::string, std::string>& knownTypes() {
  // Built on the first call and shared from then on; C++ makes that first construction safe across
  // threads. contentType asks this table before standardTypes, so a system table cannot change the
  // type of a script or style sheet.
  static const std::unordered_map<std::string, std::string> table = {
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".woff2", "font/woff2"},
      {".webmanifest", "application/manifest+json"},
  };
  return table;
}

const std::unordered_map<std::string, std::string>& standardTypes() {
  // The system files are read once, at the first lookup that knownTypes cannot answer; later edits
  // to them are not seen until the process restarts.
  static const std::unordered_map<std::string, std::string> table = [] {
    std::unordered_map<std::string, std::string> t = {
        {".avif", "image/avif"},
        {".gif", "image/gif"},
        {".htm", "text/html; charset=utf-8"},
        {".jpeg", "image/jpeg"},
        {".jpg", "image/jpeg"},
        {".pdf", "application/pdf"},
        {".png", "image/png"},
        {".wasm", "application/wasm"},
        {".webp", "image/webp"},
        {".xml", "text/xml; charset=utf-8"},
    };
    // The system's extension table; text types get an explicit charset.
    for (const char* file : {"/etc/mime.types", "/etc/apache2/mime.types", "/etc/apache/mime.types"}) {
      // A file that does not exist yields no lines, so it is skipped without a special case.
      std::ifstream in(file);
      std::string line;
      while (std::getline(in, line)) {
        // A line such as "text/plain txt asc # note" loses its comment here, splits into three
        // fields and maps both .txt and .asc to "text/plain; charset=utf-8".
        auto hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < line.size();) {
          while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
          std::size_t j = i;
          while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
          if (j > i) fields.push_back(line.substr(i, j - i));
          i = j;
        }
        // A type listed without extensions has nothing to map.
        if (fields.size() < 2) continue;
        std::string type = fields[0];
        if (type.starts_with("text/") && type.find("charset") == std::string::npos) type += "; charset=utf-8";
        // try_emplace keeps an entry that is already there: the built-in types win over the
        // system's, and an earlier file wins over a later one. Keys are lower-cased because
        // contentType looks up a lower-cased extension.
        for (std::size_t k = 1; k < fields.size(); ++k) t.try_emplace("." + lowerAscii(fields[k]), type);
      }
    }
    return t;
  }();
  return table;
}

// ---- HTTP dates ----

const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// The position is the tm_mon value (January is 0): httpDate indexes with it and parseHttpDate
// stores the index it found. Fixed English names keep the dates independent of the locale.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A reading position over a date text. i moves only past characters that matched, so it stays
// within s and the substr in lit cannot throw. A failed step may leave earlier steps consumed, so
// a caller starts a new Cursor for each format it tries.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  bool lit(std::string_view t) {
    if (s.substr(i, t.size()) != t) return false;
    i += t.size();
    return true;
  }
  // Wants exactly n digits; on failure out may hold part of the number and the position may have
  // moved.
  bool digits(int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i++] - '0');
    }
    return true;
  }
  // The first name that matches is taken, so no name may be the beginning of a later one in the
  // same list.
  bool oneOf(const char* const* names, int count, int* index = nullptr) {
    for (int k = 0; k < count; ++k) {
      if (lit(names[k])) {
        if (index) *index = k;
        return true;
      }
    }
    return false;
  }
  bool clock(std::tm& tm) {
    return digits(2, tm.tm_hour) && lit(":") && digits(2, tm.tm_min) && lit(":") && digits(2, tm.tm_sec);
  }
  bool done() const { return i == s.size(); }
};

// The fields come from digits() and cannot be negative, so mostly upper limits are tested. Second
// 60 admits a leap second, which timegm carries into the next minute. timegm reads the fields as
// UTC; mktime would shift them by the local zone.
std::optional<std::time_t> toTime(std::tm tm, int year) {
  if (tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60) return std::nullopt;
  tm.tm_year = year - 1900;
  return timegm(&tm);
}

// ---- bodies ----

class FdContent final : public Content {
 public:
  FdContent(int fd, std::uint64_t size, std::time_t mtime) : fd_(fd), size_(size), mtime_(mtime) {}
  ~FdContent() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  std::optional<std::time_t> modTime() const override { return mtime_; }
  Result<std::size_t> readAt(char* buf, std::size_t n, std::uint64_t offset) const override {
    for (;;) {
      // pread leaves the descriptor's own position alone, so several readers can share one
      // FdContent. It may return fewer bytes than asked, and 0 at the end of the file; an
      // interrupted call is simply repeated.
      ssize_t k = ::pread(fd_, buf, n, static_cast<off_t>(offset));
      if (k >= 0) return static_cast<std::size_t>(k);
      if (errno != EINTR) return failErrno("read");
    }
  }

 private:
  int fd_;
  std::uint64_t size_;
  std::time_t mtime_;
};

// Borrows its bytes: whoever supplies data must keep it alive and unchanged for as long as the
// content, or a view from memory(), is in use.
class ViewContent : public Content {
 public:
  explicit ViewContent(std::string_view data, std::optional<std::time_t> mtime = std::nullopt)
      : data_(data), mtime_(mtime) {}
  std::uint64_t size() const override { return data_.size(); }
  std::optional<std::time_t> modTime() const override { return mtime_; }
  Result<std::size_t> readAt(char* buf, std::size_t n, std::uint64_t offset) const override {
    if (offset >= data_.size()) return 0;
    std::size_t k = std::min<std::size_t>(n, data_.size() - offset);
    std::memcpy(buf, data_.data() + offset, k);
    return k;
  }
  std::optional<std::string_view> memory() const override { return data_; }

 protected:
  std::string_view data_;
  std::optional<std::time_t> mtime_;
};

class OwnedContent final : public ViewContent {
 public:
  OwnedContent(std::string data, std::optional<std::time_t> mtime) : ViewContent({}, mtime), owned_(std::move(data)) {
    // The view can be set only now, once owned_ exists: the base class is constructed before the
    // members. It points into this object's own string, so the object must not be copied or moved;
    // memoryContent builds it in place.
    data_ = owned_;
  }

 private:
  std::string owned_;
};

// A body made of literal texts and slices of the content (one slice for a whole file or one range).
class ContentBody final : public BodyReader {
 public:
  // Either literal text (text is used, offset and length are ignored) or a slice of the content
  // (offset and length are used, text is empty); fromContent decides.
  struct Piece {
    std::string text;
    std::uint64_t offset = 0, length = 0;
    bool fromContent = false;
  };
  ContentBody(std::shared_ptr<const Content> content, std::vector<Piece> pieces)
      : content_(std::move(content)), pieces_(std::move(pieces)) {}

  // Hands out bytes from one piece per call, so a short count is normal and 0 for a non-zero n
  // means the end. With pieces of 80, 100 and 40 bytes and a large buffer, the calls give 80, 100,
  // 40 and then 0, provided the content delivers its slice in one go.
  Result<std::size_t> read(char* buf, std::size_t n) override {
    if (n == 0) return 0;
    while (index_ < pieces_.size()) {
      const Piece& p = pieces_[index_];
      std::uint64_t total = p.fromContent ? p.length : p.text.size();
      // Also steps over empty pieces, such as the single slice of an empty file, which must not be
      // read as "ended early".
      if (pos_ >= total) {
        ++index_;
        pos_ = 0;
        continue;
      }
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, total - pos_));
      if (!p.fromContent) {
        std::memcpy(buf, p.text.data() + pos_, want);
        pos_ += want;
        return want;
      }
      auto got = content_->readAt(buf, want, p.offset + pos_);
      if (!got) return got;
      if (*got == 0) return fail("file ended early");  // it shrank after Content-Length was sent
      pos_ += *got;
      return *got;
    }
    return 0;
  }

  // A whole file or one range of content held in memory.
  std::optional<std::string_view> contiguous() const override {
    // Once the single piece is read to its end, index_ is 1 and there is nothing left to offer as
    // a view.
    if (index_ != 0 || pieces_.size() != 1 || !pieces_[0].fromContent) return std::nullopt;
    auto data = content_->memory();
    const Piece& p = pieces_[0];
    if (!data || p.offset + p.length > data->size()) return std::nullopt;
    // Only the unread rest is offered: after read() has delivered 10 bytes of a slice at offset
    // 100 with length 50, the view starts at 110 and holds 40 bytes.
    return data->substr(static_cast<std::size_t>(p.offset + pos_), static_cast<std::size_t>(p.length - pos_));
  }

 private:
  std::shared_ptr<const Content> content_;
  std::vector<Piece> pieces_;
  std::size_t index_ = 0;
  // Counts within pieces_[index_], not within the whole body; it goes back to 0 whenever index_
  // advances.
  std::uint64_t pos_ = 0;
};

// ---- conditional requests and ranges ----

enum class Cond { None, True, False };

// The elements of an entity-tag list ("*", "\"a\"", W/"b"), trimmed; an element that is not a tag ends it.
std::vector<std::string> tagList(std::string_view v) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == ',')) ++i;
    if (i >= v.size()) break;
    if (v[i] == '*') {
      out.emplace_back("*");
      ++i;
      continue;
    }
    std::size_t start = i;
    if (v.substr(i, 2) == "W/") i += 2;
    // An HTTP date stops here at its first letter and gives an empty list, which is how ifRange
    // tells a date from a tag.
    if (i >= v.size() || v[i] != '"') break;
    auto close = v.find('"', i + 1);
    if (close == std::string_view::npos) break;
    // Searching for the closing quote, not for a comma, keeps a tag like "a,b" in one piece.
    i = close + 1;
    out.emplace_back(v.substr(start, i - start));
  }
  return out;
}

// No entity tag is sent for these files, so only "*" can match one.
Cond ifMatch(const AssetRequest& r) {
  auto v = headerValue(r.headers, "If-Match");
  if (v.empty()) return Cond::None;
  for (const auto& t : tagList(v)) {
    if (t == "*") return Cond::True;
  }
  // A header that names only concrete tags, or cannot be read at all, fails the condition, and
  // serveContent answers 412.
  return Cond::False;
}

// Here False means "the client already has it": 304 for GET and HEAD, 412 for other methods. True
// also keeps serveContent from consulting If-Modified-Since, whereas None lets it.
Cond ifNoneMatch(const AssetRequest& r) {
  auto v = headerValue(r.headers, "If-None-Match");
  if (v.empty()) return Cond::None;
  for (const auto& t : tagList(v)) {
    if (t == "*") return Cond::False;
  }
  return Cond::True;
}

// An unknown file time or an unreadable date makes the condition count as absent instead of
// failed.
Cond ifUnmodifiedSince(const AssetRequest& r, std::optional<std::time_t> mtime) {
  auto v = headerValue(r.headers, "If-Unmodified-Since");
  if (v.empty() || !mtime) return Cond::None;
  auto t = parseHttpDate(v);
  if (!t) return Cond::None;
  return *mtime <= *t ? Cond::True : Cond::False;
}

Cond ifModifiedSince(const AssetRequest& r, std::optional<std::time_t> mtime) {
  if (r.method != "GET" && r.method != "HEAD") return Cond::None;
  auto v = headerValue(r.headers, "If-Modified-Since");
  if (v.empty() || !mtime) return Cond::None;
  auto t = parseHttpDate(v);
  if (!t) return Cond::None;
  // The header has whole seconds and so has the file time, so equal values mean unchanged and give
  // 304.
  return *mtime <= *t ? Cond::False : Cond::True;
}

// False makes serveContent ignore Range and send the whole file, so a client cannot join a part of
// the new file to a part of the old one. Unlike the other date conditions it wants the exact time:
// a newer date in the header is no match either.
Cond ifRange(const AssetRequest& r, std::optional<std::time_t> mtime) {
  if (r.method != "GET" && r.method != "HEAD") return Cond::None;
  auto v = headerValue(r.headers, "If-Range");
  if (v.empty()) return Cond::None;
  if (!tagList(v).empty()) return Cond::False;  // a tag never matches: there is none
  if (!mtime) return Cond::False;
  auto t = parseHttpDate(v);
  return t && *t == *mtime ? Cond::True : Cond::False;
}

// parseRanges keeps length at 1 or more and start + length within the file; contentRange depends
// on it when it subtracts 1.
struct ByteRange {
  std::uint64_t start, length;
};

// Invalid is a header that cannot be read; NoOverlap is a readable one whose ranges all lie
// outside the file. Both lead to 416, but only the second tells the client the real size.
enum class RangeError { None, Invalid, NoOverlap };

std::optional<std::uint64_t> parseCount(std::string_view s) {
  // Nineteen digits are the most that cannot overflow: 9999999999999999999 is still below 2^64.
  // Longer numbers are refused, leading zeros included.
  if (s.empty() || s.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::string_view trimBlanks(std::string_view s) { return trimChars(s, " \t"); }

// For a 1000-byte file, "bytes=0-99,-50" gives {0, 100} and {950, 50}, and "bytes=990-2000" is cut
// to {990, 10}. Empty list elements are skipped, so "bytes=" alone gives no range and no error,
// and the whole file is sent. On Invalid, out may already hold ranges and must not be used.
RangeError parseRanges(std::string_view header, std::uint64_t size, std::vector<ByteRange>& out) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix)) return RangeError::Invalid;
  bool noOverlap = false;
  header.remove_prefix(prefix.size());
  while (true) {
    auto comma = header.find(',');
    auto spec = trimBlanks(header.substr(0, comma));
    if (!spec.empty()) {
      auto dash = spec.find('-');
      if (dash == std::string_view::npos) return RangeError::Invalid;
      auto first = trimBlanks(spec.substr(0, dash)), last = trimBlanks(spec.substr(dash + 1));
      if (first.empty()) {
        // A suffix: the last n bytes.
        auto n = parseCount(last);
        if (!n) return RangeError::Invalid;
        // Asking for more than there is gives the whole file; "-0", or any suffix of an empty
        // file, selects nothing.
        std::uint64_t len = std::min(*n, size);
        if (len == 0) {
          noOverlap = true;
        } else {
          out.push_back({size - len, len});
        }
      } else {
        auto a = parseCount(first);
        if (!a) return RangeError::Invalid;
        if (*a >= size) {
          noOverlap = true;
        } else if (last.empty()) {
          out.push_back({*a, size - *a});
        } else {
          auto b = parseCount(last);
          if (!b || *a > *b) return RangeError::Invalid;
          // *a < size holds here, so size is at least 1 and size - 1 cannot wrap. The end is
          // inclusive, hence the + 1 for the length.
          std::uint64_t end = std::min(*b, size - 1);
          out.push_back({*a, end - *a + 1});
        }
      }
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  // Ranges outside the file are dropped as long as another one can be served.
  if (noOverlap && out.empty()) return RangeError::NoOverlap;
  return RangeError::None;
}

// The last position is inclusive: {950, 50} of 1000 bytes becomes "bytes 950-999/1000".
std::string contentRange(const ByteRange& r, std::uint64_t size) {
  return "bytes " + std::to_string(r.start) + "-" + std::to_string(r.start + r.length - 1) + "/" + std::to_string(size);
}

std::string boundary() {
  // One generator per thread, so concurrent requests need no lock. The text only has to be
  // unlikely to occur inside a part; it is not a secret.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string b;
  for (int i = 0; i < 30; ++i) b += hex[rng() & 0xF];
  return b;
}

// Status, reason and headers without a body; the reason is what follows the first space of the
// status text. Callers that have a body set it afterwards.
AssetResponse bare(int status, Headers headers) {
  AssetResponse r;
  r.status = status;
  auto text = net::statusText(status);
  auto sp = text.find(' ');
  r.reason = sp == std::string::npos ? text : text.substr(sp + 1);
  r.headers = std::move(headers);
  return r;
}

bool startsWithFold(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

}  // namespace

// "/a/%2e%2e/b//c" becomes "b/c", and "/" becomes "index.html". The result has no leading slash,
// no empty segment and no "." or ".." segment. It may still hold a zero byte from %00, which
// openFile refuses.
std::string cleanPath(std::string_view urlPath) {
  std::string decoded;
  decoded.reserve(urlPath.size());
  for (std::size_t i = 0; i < urlPath.size(); ++i) {
    char c = urlPath[i];
    // Escapes are decoded once and before the split, so an encoded slash or dot counts like a
    // written one, while "%252e" stays as the text "%2e".
    if (c == '%' && i + 2 < urlPath.size() && hexValue(urlPath[i + 1]) >= 0 && hexValue(urlPath[i + 2]) >= 0) {
      decoded += static_cast<char>(hexValue(urlPath[i + 1]) * 16 + hexValue(urlPath[i + 2]));
      i += 2;
    } else {
      decoded += c;
    }
  }
  std::vector<std::string_view> segments;
  // The segments are views into decoded, which must not change from here on.
  std::string_view rest = decoded;
  while (true) {
    auto slash = rest.find('/');
    auto seg = rest.substr(0, slash);
    if (seg == "..") {
      // At the top there is nothing to remove, so surplus ".." segments vanish instead of climbing
      // out.
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (segments.empty()) return "index.html";
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

std::string contentType(std::string_view name) {
  auto slash = name.rfind('/');
  // Only the last path element counts: "v1.2/readme" has no extension, and "a.tar.gz" is looked up
  // as ".gz". An empty answer makes serveContent look at the bytes.
  auto last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  auto dot = last.rfind('.');
  if (dot == std::string_view::npos) return {};
  auto ext = lowerAscii(last.substr(dot));
  if (auto it = knownTypes().find(ext); it != knownTypes().end()) return it->second;
  if (auto it = standardTypes().find(ext); it != standardTypes().end()) return it->second;
  return {};
}

std::string scriptString(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  // Four hexadecimal digits, with no surrogate pairs: enough because it is called only for code
  // points up to 0x2029.
  auto u = [&](long cp) {
    out += "\\u";
    for (int d = 3; d >= 0; --d) out += hex[(cp >> (4 * d)) & 0xF];
  };
  for (std::size_t i = 0; i < s.size();) {
    auto r = decodeRune(s, i);
    long cp = r.cp;
    if (cp < 0) {
      out += "\\ufffd";  // not UTF-8: the replacement character
    } else if (cp == '"') {
      out += "\\\"";
    } else if (cp == '\\') {
      out += "\\\\";
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&' || cp == 0x2028 || cp == 0x2029) {
      u(cp);
    } else {
      out.append(s.substr(i, r.len));
    }
    i += r.len;
  }
  out += '"';
  return out;
}

std::string injectServer(std::string_view html, std::string_view server) {
  // The global has to be set before the page's first script runs, so it goes in front of that
  // script, or at the end of the head when there is none. The search is for lower-case tags; a
  // page with neither is returned unchanged.
  auto at = html.find("<script");
  if (at == std::string_view::npos) at = html.find("</head>");
  if (at == std::string_view::npos) return std::string(html);
  std::string script = "<script>window.__QUILLBANK_SERVER__=" + scriptString(server) + ";</script>";
  std::string out;
  out.reserve(html.size() + script.size());
  out.append(html.substr(0, at));
  out += script;
  out.append(html.substr(at));
  return out;
}

std::shared_ptr<const Content> memoryContent(std::string data, std::optional<std::time_t> modTime) {
  return std::make_shared<OwnedContent>(std::move(data), modTime);
}

// Copies nothing and has no file time, so no Last-Modified is sent; data must outlive the content.
std::shared_ptr<const Content> viewContent(std::string_view data) { return std::make_shared<ViewContent>(data); }

// An embedded table, when present, is the sole source: a name missing there is not looked for in
// dir. For a folder the name is appended as it stands, "..", too, so it has to be one that
// cleanPath produced. A null result means there is nothing to serve.
std::shared_ptr<const Content> openFile(const FileTree& tree, std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return nullptr;  // would name a different file
  if (tree.embedded) {
    const EmbeddedFile* f = tree.embedded->find(name);
    return f ? viewContent(f->data) : nullptr;
  }
  if (tree.dir.empty()) return nullptr;
  std::string path = tree.dir.string();
  path += '/';
  path += name;
  // Non-blocking, so that a FIFO cannot hold the request; only regular files are served.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st{};
  // The check is made on the open descriptor, so it describes the very file that will be read even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_shared<FdContent>(fd, static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec);
}

Result<std::string> readAll(const Content& content) {
  std::string out(static_cast<std::size_t>(content.size()), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    auto k = content.readAt(out.data() + got, out.size() - got, got);
    if (!k) return std::unexpected(k.error());
    // A file that shrank gives a shorter text, not an error, unlike ContentBody, which has already
    // promised a length. Bytes added after opening are not read.
    if (*k == 0) break;
    got += *k;
  }
  out.resize(got);
  return out;
}

AssetResponse errorResponse(int status, std::string_view text) {
  std::string body(text);
  body += '\n';
  auto r = bare(status, {{"Content-Type", "text/plain; charset=utf-8"},
                         {"X-Content-Type-Options", "nosniff"},
                         {"Content-Length", std::to_string(body.size())}});
  // The length header above needs the size, so the body is moved out only afterwards.
  r.body = memoryBody(std::move(body));
  return r;
}

// The order matters: preconditions first (412), then cache checks (304), then Range, because a
// request that fails or needs no body must not be answered with a part. A type passed in wins over
// the extension, which wins over the bytes.
AssetResponse serveContent(const AssetRequest& request, std::string_view name, std::string type,
                           std::shared_ptr<const Content> content) {
  Headers headers;
  auto mtime = content->modTime();
  // With the time reset, the date conditions count as absent and If-Range cannot match.
  if (mtime && *mtime <= 0) mtime.reset();  // the epoch means "unknown"
  if (mtime) headers.emplace_back("Last-Modified", httpDate(*mtime));

  Cond c = ifMatch(request);
  // The date is consulted only when no If-Match was sent; the tag condition takes precedence. The
  // same holds for If-None-Match and If-Modified-Since below.
  if (c == Cond::None) c = ifUnmodifiedSince(request, mtime);
  if (c == Cond::False) return bare(412, std::move(headers));
  switch (ifNoneMatch(request)) {
    case Cond::False:
      if (request.method == "GET" || request.method == "HEAD") return bare(304, std::move(headers));
      return bare(412, std::move(headers));
    case Cond::None:
      if (ifModifiedSince(request, mtime) == Cond::False) return bare(304, std::move(headers));
      break;
    case Cond::True: break;
  }
  std::string rangeHeader = headerValue(request.headers, "Range");
  if (!rangeHeader.empty() && ifRange(request, mtime) == Cond::False) rangeHeader.clear();

  if (type.empty()) type = contentType(name);
  if (type.empty()) {
    char head[512];
    // Read at offset 0 without affecting the body, which keeps its own position. A failed read
    // sniffs as empty, which gives text/plain.
    auto n = content->readAt(head, sizeof head, 0);
    type = sniffContentType(std::string_view(head, n ? *n : 0));
  }

  const std::uint64_t size = content->size();
  std::vector<ByteRange> ranges;
  if (!rangeHeader.empty()) {
    switch (parseRanges(rangeHeader, size, ranges)) {
      case RangeError::Invalid: return errorResponse(416, "invalid range");
      case RangeError::NoOverlap: {
        auto r = errorResponse(416, "invalid range: failed to overlap");
        r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return r;
      }
      case RangeError::None: break;
    }
    // Ranges that add up to more than the file are a mistake or an attack: send the whole file.
    std::uint64_t sum = 0;
    // For 1000 bytes, "bytes=0-,0-" adds up to 2000: the ranges are cleared and the answer is an
    // ordinary 200 with the full file.
    for (const auto& r : ranges) sum += r.length;
    if (sum > size) ranges.clear();
  }

  std::vector<ContentBody::Piece> pieces;
  int status = 200;
  std::uint64_t length = size;
  if (ranges.empty()) {
    headers.emplace_back("Content-Type", type);
    pieces.push_back({{}, 0, size, true});
  } else if (ranges.size() == 1) {
    status = 206;
    headers.emplace_back("Content-Type", type);
    headers.emplace_back("Content-Range", contentRange(ranges[0], size));
    pieces.push_back({{}, ranges[0].start, ranges[0].length, true});
    length = ranges[0].length;
  } else {
    status = 206;
    auto b = boundary();
    headers.emplace_back("Content-Type", "multipart/byteranges; boundary=" + b);
    length = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      // Every part but the first begins with the line break that ends the previous part's data.
      // The Content-Type here is the file's own; the response header names the multipart type.
      std::string head = (i ? "\r\n--" : "--") + b + "\r\nContent-Range: " + contentRange(ranges[i], size) +
                         "\r\nContent-Type: " + type + "\r\n\r\n";
      length += head.size() + ranges[i].length;
      pieces.push_back({std::move(head), 0, 0, false});
      pieces.push_back({{}, ranges[i].start, ranges[i].length, true});
    }
    std::string tail = "\r\n--" + b + "--\r\n";
    // length has to count every byte of every piece, since ContentBody sends exactly these pieces
    // after this Content-Length.
    length += tail.size();
    pieces.push_back({std::move(tail), 0, 0, false});
  }
  headers.emplace_back("Accept-Ranges", "bytes");
  headers.emplace_back("Content-Length", std::to_string(length));
  auto r = bare(status, std::move(headers));
  // HEAD gets the same headers, Content-Length included, without the body. This is the last use of
  // content and pieces, so both can be moved.
  if (request.method != "HEAD") r.body = std::make_unique<ContentBody>(std::move(content), std::move(pieces));
  return r;
}

// 784111777 gives "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters, well within buf.
std::string httpDate(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Tries the three HTTP date forms in turn; names must match in letter case, and nothing may follow
// the date. The weekday has to be a real name but is not compared with the date.
std::optional<std::time_t> parseHttpDate(std::string_view s) {
  std::tm tm{};
  int year = 0;
  {  // Sun, 06 Nov 1994 08:49:37 GMT
    Cursor c{s};
    if (c.oneOf(kDays, 7) && c.lit(", ") && c.digits(2, tm.tm_mday) && c.lit(" ") && c.oneOf(kMonths, 12, &tm.tm_mon) &&
        c.lit(" ") && c.digits(4, year) && c.lit(" ") && c.clock(tm) && c.lit(" GMT") && c.done()) {
      return toTime(tm, year);
    }
  }
  // A failed attempt may have filled some fields, so each form starts from a cleared tm.
  tm = {};
  {  // Sunday, 06-Nov-94 08:49:37 GMT
    Cursor c{s};
    if (c.oneOf(kLongDays, 7) && c.lit(", ") && c.digits(2, tm.tm_mday) && c.lit("-") &&
        c.oneOf(kMonths, 12, &tm.tm_mon) && c.lit("-") && c.digits(2, year) && c.lit(" ") && c.clock(tm) &&
        c.lit(" GMT") && c.done()) {
      // Two-digit years from 69 on belong to the 1900s, the rest to the 2000s: 94 is 1994, 24 is
      // 2024.
      return toTime(tm, year >= 69 ? 1900 + year : 2000 + year);
    }
  }
  tm = {};
  {  // Sun Nov  6 08:49:37 1994
    Cursor c{s};
    if (c.oneOf(kDays, 7) && c.lit(" ") && c.oneOf(kMonths, 12, &tm.tm_mon) && c.lit(" ")) {
      // The space after the month is already consumed, so a second one means a day padded to two
      // columns ("Nov  6") and a single digit follows.
      bool day = c.lit(" ") ? c.digits(1, tm.tm_mday) : c.digits(2, tm.tm_mday);
      if (day && c.lit(" ") && c.clock(tm) && c.lit(" ") && c.digits(4, year) && c.done()) return toTime(tm, year);
    }
  }
  return std::nullopt;
}

// Guesses a type from the first bytes; the first rule that matches wins. Only the HTML and XML
// tests skip leading white space, while binary signatures must stand at fixed positions. An empty
// head passes every test and ends as text/plain.
std::string sniffContentType(std::string_view head) {
  auto has = [&](std::string_view sig, std::size_t at = 0) { return head.substr(at, sig.size()) == sig; };
  std::size_t ws = 0;
  while (ws < head.size() &&
         (head[ws] == '\t' || head[ws] == '\n' || head[ws] == '\f' || head[ws] == '\r' || head[ws] == ' '))
    ++ws;
  auto rest = head.substr(ws);
  static const std::string_view htmlTags[] = {
      "<!DOCTYPE HTML", "<HTML",  "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE", "<A",
      "<STYLE",         "<TITLE", "<B",    "<BODY",   "<BR",     "<P",  "<!--"};
  for (auto tag : htmlTags) {
    // The character after the tag must end its name; otherwise "<B" would match "<BLOB>" and "<A"
    // would match "<ABC>".
    if (startsWithFold(rest, tag) && rest.size() > tag.size() && (rest[tag.size()] == ' ' || rest[tag.size()] == '>')) {
      return "text/html; charset=utf-8";
    }
  }
  if (rest.starts_with("<?xml")) return "text/xml; charset=utf-8";
  if (has("%PDF-")) return "application/pdf";
  if (has("%!PS-Adobe-")) return "application/postscript";
  if (has("\xFE\xFF")) return "text/plain; charset=utf-16be";
  if (has("\xFF\xFE")) return "text/plain; charset=utf-16le";
  if (has("\xEF\xBB\xBF")) return "text/plain; charset=utf-8";
  // Signatures with zero bytes carry an explicit length, because a string_view made from a bare
  // literal stops at the first zero.
  if (has(std::string_view("\x00\x00\x01\x00", 4)) || has(std::string_view("\x00\x00\x02\x00", 4)))
    return "image/x-icon";
  if (has("BM")) return "image/bmp";
  if (has("GIF87a") || has("GIF89a")) return "image/gif";
  if (has("RIFF") && has("WEBPVP", 8)) return "image/webp";
  if (has("\x89PNG\r\n\x1A\n")) return "image/png";
  if (has("\xFF\xD8\xFF")) return "image/jpeg";
  if (has("FORM") && has("AIFF", 8)) return "audio/aiff";
  if (has("ID3")) return "audio/mpeg";
  if (has(std::string_view("OggS\x00", 5))) return "application/ogg";
  if (has(std::string_view("MThd\x00\x00\x00\x06", 8))) return "audio/midi";
  if (has("RIFF") && has("AVI ", 8)) return "video/avi";
  if (has("RIFF") && has("WAVE", 8)) return "audio/wave";
  if (head.size() >= 12 && has("ftyp", 4)) {
    // Looks through the four-byte brands from byte 8 up to byte 63; comparing three characters
    // accepts "mp41" and "mp42" alike.
    for (std::size_t at = 8; at + 3 <= head.size() && at < 64; at += 4) {
      if (at == 12) continue;  // the minor version
      if (has("mp4", at)) return "video/mp4";
    }
  }
  if (has("\x1A\x45\xDF\xA3")) return "video/webm";
  if (has(std::string_view("\x00\x01\x00\x00", 4))) return "font/ttf";
  if (has("OTTO")) return "font/otf";
  if (has("ttcf")) return "font/collection";
  if (has("wOFF")) return "font/woff";
  if (has("wOF2")) return "font/woff2";
  if (has("\x1F\x8B\x08")) return "application/x-gzip";
  if (has("PK\x03\x04")) return "application/zip";
  if (has(std::string_view("Rar!\x1A\x07\x00", 7)) || has(std::string_view("Rar!\x1A\x07\x01\x00", 8))) {
    return "application/x-rar-compressed";
  }
  if (has("7z\xBC\xAF\x27\x1C")) return "application/x-7z-compressed";
  if (has(std::string_view("\x00\x61\x73\x6D", 4))) return "application/wasm";
  // unsigned matters: with a signed char, bytes from 0x80 up would be negative and count as
  // control codes, turning UTF-8 text into binary. Tab, line feed, form feed, carriage return and
  // escape (0x1B) are allowed in text.
  for (unsigned char c : head) {
    if (c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F))
      return "application/octet-stream";
  }
  return "text/plain; charset=utf-8";
}

}  // namespace qb::liveui
