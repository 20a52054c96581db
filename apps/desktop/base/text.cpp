/*
 * Reads UTF-8 by hand, one code point at a time, and builds validation and trimming on that
 * decoder. A bad byte comes back with length 1, so loops over damaged text still move forward. The
 * trim functions return views into the caller's text, which must outlive them. Letter case is
 * handled for ASCII alone.
 */
#include "base/text.hpp"

namespace qb {

// i must be below s.size(). The lead byte gives the length, the first bits and the smallest value
// that length may carry. E2 80 89 starts with 2, becomes 0x80, then 0x2009, with length 3; E0 80
// 80 gives 0, below 0x800, and is refused.
Rune decodeRune(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return {c, 1};
  std::size_t len;
  long cp, min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else
    return {-1, 1};
  if (i + len > s.size()) return {-1, 1};
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char cc = b(i + k);
    if ((cc & 0xC0) != 0x80) return {-1, 1};
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {-1, 1};
  return {cp, len};
}

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto r = decodeRune(s, i);
    if (r.cp < 0) return false;
    i += r.len;
  }
  return true;
}

bool isUnicodeSpace(long cp) {
  switch (cp) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return cp >= 0x2000 && cp <= 0x200A;
  }
}

// For "  a b " start is 2 and end stops at 5, giving "a b"; the inner blank is kept because the
// later b moves end on. Text of blanks alone gives an empty view. A bad byte decodes to -1, which
// is no space, so it stays.
std::string_view trimSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    auto r = decodeRune(s, start);
    if (!isUnicodeSpace(r.cp)) break;
    start += r.len;
  }
  // Walk forward to find where trailing space begins (UTF-8 cannot be decoded backwards safely here).
  std::size_t end = start, i = start;
  while (i < s.size()) {
    auto r = decodeRune(s, i);
    i += r.len;
    if (!isUnicodeSpace(r.cp)) end = i;
  }
  return s.substr(start, end - start);
}

std::string_view trimChars(std::string_view s, std::string_view chars) {
  auto start = s.find_first_not_of(chars);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(chars) - start + 1);
}

bool isWebAddress(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || !url.substr(colon).starts_with("://")) return false;
  auto scheme = url.substr(0, colon);
  return equalFold(scheme, "http") || equalFold(scheme, "https");
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = lowerAscii(c);
  return out;
}

bool equalFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace qb
