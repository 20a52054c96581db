/*
 * Cuts text by code points and writes it in quoted form for messages. Both functions step through
 * the bytes with decodeRune, and quote asks printable which characters may appear unescaped.
 */
#include "liveui/text.hpp"

namespace qb::liveui {
namespace {

// Characters that print as themselves in a quoted text.
bool printable(long cp) {
  if (cp < 0x20 || cp == 0x7F) return false;
  if (cp < 0x7F) return true;
  if (cp <= 0x9F) return false;                // C1 controls
  if (cp == 0xA0 || cp == 0xAD) return false;  // no-break space, soft hyphen
  if (cp == 0x1680 || cp == 0x180E) return false;
  if (cp >= 0x2000 && cp <= 0x200F) return false;  // spaces, zero-width and direction marks
  if (cp >= 0x2028 && cp <= 0x202F) return false;  // line/paragraph separators, embeddings
  if (cp >= 0x205F && cp <= 0x206F) return false;  // invisible operators, isolates
  if (cp == 0x3000 || cp == 0xFEFF) return false;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  if (cp >= 0xE000 && cp <= 0xF8FF) return false;  // private use
  if (cp >= 0xFFF9 && cp <= 0xFFFB) return false;
  // The mask ignores the plane and the lowest bit, so it catches the last two code points of each
  // plane: 0xFFFE and 0xFFFF, 0x1FFFE and 0x1FFFF, and so on.
  if ((cp & 0xFFFE) == 0xFFFE) return false;  // non-characters
  if (cp >= 0xF0000) return false;            // private use planes
  return true;
}

}  // namespace

std::string_view firstCodePoints(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  // Stops at whichever comes first, n code points or the end of s. The result is a view into s and
  // must not outlive its bytes.
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += decodeRune(s, i).len;
  return s.substr(0, i);
}

std::string quote(std::string_view s) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    auto r = decodeRune(s, i);
    if (r.cp < 0) {
      // The unsigned cast keeps the table index from going negative for bytes above 0x7F. Only one
      // byte is consumed, so decoding starts afresh at the next.
      auto c = static_cast<unsigned char>(s[i]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
      i += 1;
      continue;
    }
    long cp = r.cp;
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (printable(cp)) {
          out.append(s.substr(i, r.len));
        } else if (cp < 0x80) {
          out += "\\x";
          out += hex[(cp >> 4) & 0xF];
          out += hex[cp & 0xF];
        } else {
          int digits = cp > 0xFFFF ? 8 : 4;
          out += cp > 0xFFFF ? "\\U" : "\\u";
          for (int d = digits - 1; d >= 0; --d) out += hex[(cp >> (4 * d)) & 0xF];
        }
    }
    i += r.len;
  }
  out += '"';
  return out;
}

}  // namespace qb::liveui
