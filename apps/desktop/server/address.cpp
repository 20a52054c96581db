#include "server/address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "base/text.hpp"

namespace qb {
namespace {

bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character that passed isHex; 'b' and 'B' both give 11.
int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  return (std::tolower(c) - 'a') + 10;
}

bool validEscapes(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
    i += 2;
  }
  return true;
}

// ":" followed by digits, or nothing.
bool validOptionalPort(std::string_view p) {
  if (p.empty()) return true;
  if (p[0] != ':') return false;
  // A lone ":" passes too, since all_of holds for an empty range.
  return std::all_of(p.begin() + 1, p.end(), [](unsigned char c) { return isDigit(c); });
}

// Unreserved characters and sub-delimiters of an address (RFC 3986).
bool isUnreservedOrSubDelim(unsigned char c) {
  return isAlpha(c) || isDigit(c) ||
         std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isRegNameChar(unsigned char c) {
  return isUnreservedOrSubDelim(c) || c >= 0x80;  // international names, checked as UTF-8 afterwards
}

// A registered name with percent-escapes decoded; escapes are allowed only for non-ASCII bytes.
std::optional<std::string> decodeHostName(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return std::nullopt;
      int v = hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]);
      // Refusing ASCII keeps delimiters from entering the name by way of an escape: "%2F" (0x2F, a
      // slash) fails, while "%C3%A9" becomes the two bytes of "é".
      if (v < 0x80) return std::nullopt;
      out += static_cast<char>(v);
      i += 2;
      continue;
    }
    if (!isRegNameChar(c)) return std::nullopt;
    out += static_cast<char>(c);
  }
  // International names are UTF-8 without blanks or control characters (a name ending in a
  // non-breaking space would not even survive the trimming of typed text).
  for (std::size_t i = 0; i < out.size();) {
    auto [cp, len] = decodeRune(out, i);
    // Runs on the decoded bytes, so an escaped name and the same name typed directly meet one
    // test. 0x80 to 0x9F are the C1 controls, and 0xFEFF is the invisible byte order mark.
    if (cp < 0 || isUnicodeSpace(cp) || (cp >= 0x80 && cp < 0xA0) || cp == 0xFEFF) return std::nullopt;
    i += len;
  }
  return out;
}

bool validUserinfo(std::string_view s) {
  for (unsigned char c : s) {
    // "@" is allowed because parseUrl splits at the last one: in "a@b@host" the user part is
    // "a@b".
    if (!isUnreservedOrSubDelim(c) && c != ':' && c != '%' && c != '@') return false;
  }
  return validEscapes(s);
}

bool validPortNumber(std::string_view digits) {
  if (digits.empty()) return true;
  // Leading zeros go before the length test, so "000443" is judged as 443. At most five digits
  // then reach stoul, which cannot overflow on them.
  std::size_t start = digits.find_first_not_of('0');
  if (start == std::string_view::npos) return true;  // "0", "00": parses, nothing will answer
  auto significant = digits.substr(start);
  if (significant.size() > 5) return false;
  return std::stoul(std::string(significant)) <= 65535;
}

bool parseHost(std::string_view authorityHost, ParsedUrl& u) {
  std::string_view name;
  std::string_view colonPort;
  bool bracketed = false;
  if (!authorityHost.empty() && authorityHost[0] == '[') {
    auto close = authorityHost.rfind(']');
    if (close == std::string_view::npos) return false;
    colonPort = authorityHost.substr(close + 1);
    if (!validOptionalPort(colonPort)) return false;
    // The second argument is a length: in "[::1]:8080" the bracket closes at index 4, so three
    // characters, "::1", are taken.
    name = authorityHost.substr(1, close - 1);
    // A literal IPv6 address; zone identifiers are not taken.
    in6_addr addr{};
    // inet_pton needs a terminated string, which a string_view does not promise; hence the copy.
    if (inet_pton(AF_INET6, std::string(name).c_str(), &addr) != 1) return false;
    bracketed = true;
  } else {
    // With several colons the last one starts the port, and the name keeps the rest. An
    // unbracketed "::1" leaves ":" as the name, which decodeHostName refuses.
    auto colon = authorityHost.rfind(':');
    if (colon != std::string_view::npos) {
      colonPort = authorityHost.substr(colon);
      if (!validOptionalPort(colonPort)) return false;
      name = authorityHost.substr(0, colon);
    } else {
      name = authorityHost;
    }
  }
  auto digits = colonPort.empty() ? std::string_view{} : colonPort.substr(1);
  if (!validPortNumber(digits)) return false;

  std::string hostname;
  if (bracketed) {
    hostname = std::string(name);
  } else {
    auto decoded = decodeHostName(name);
    if (!decoded) return false;
    hostname = std::move(*decoded);
  }
  u.hostname = hostname;
  u.port = std::string(digits);
  u.host = bracketed ? "[" + hostname + "]" : hostname;
  // "host:" with nothing after the colon names no port; it is dropped.
  if (!u.port.empty()) u.host += ":" + u.port;
  return true;
}

}  // namespace

std::optional<ParsedUrl> parseUrl(std::string_view raw) {
  // Comes before any splitting, so a control character is refused wherever it stands, even in the
  // parts that are dropped.
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  }
  ParsedUrl u;
  auto hash = raw.find('#');
  std::string_view rest = raw.substr(0, hash);
  if (hash != std::string_view::npos && !validEscapes(raw.substr(hash + 1))) return std::nullopt;

  // Scheme: a letter, then letters, digits, "+", "-" or "."; up to the first ":".
  for (std::size_t i = 0; i < rest.size(); ++i) {
    auto c = static_cast<unsigned char>(rest[i]);
    if (isAlpha(c)) continue;
    if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::nullopt;  // missing scheme
      u.scheme = lowerAscii(rest.substr(0, i));
      rest.remove_prefix(i + 1);
    }
    break;
  }

  if (auto q = rest.find('?'); q != std::string_view::npos) rest = rest.substr(0, q);

  if (rest.empty() || rest[0] != '/') {
    if (!u.scheme.empty()) return u;  // "mailto:x": opaque, no host part
    auto colon = rest.find(':');
    auto slash = rest.find('/');
    // Without a scheme, a colon in the first path segment would be ambiguous; "a/b:c" is fine
    // because the slash comes first.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) return std::nullopt;
  }

  // "//host/x" has a host even without a scheme. "///x" is a plain path without one, but after
  // "file:" it means an empty host.
  if (rest.starts_with("//") && (!u.scheme.empty() || !rest.starts_with("///"))) {
    auto authority = rest.substr(2);
    auto slash = authority.find('/');
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : authority.substr(slash);
    authority = authority.substr(0, slash);
    auto at = authority.rfind('@');
    std::string_view hostPart = authority;
    if (at != std::string_view::npos) {
      if (!validUserinfo(authority.substr(0, at))) return std::nullopt;
      hostPart = authority.substr(at + 1);
    }
    if (!parseHost(hostPart, u)) return std::nullopt;
    u.hasHost = true;
    rest = path;
  }
  if (!validEscapes(rest)) return std::nullopt;
  return u;
}

Result<std::string> normalizeServer(std::string_view address) {
  auto u = parseUrl(trimSpace(address));
  if (!u || !u->hasHost || u->hostname.empty()) return fail(std::string(kInvalidAddressMessage));
  bool ok = u->scheme == "https" || (u->scheme == "http" && isLoopbackHost(u->hostname));
  if (!ok) return fail(std::string(kNeedsHttpsMessage));
  return u->scheme + "://" + u->host;
}

bool isLoopbackHost(std::string_view host) {
  if (lowerAscii(host) == "localhost") return true;
  std::string h(host);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // A mapped address holds its IPv4 part in bytes 12 to 15, so byte 12 is the first octet.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

std::string originOf(std::string_view address) {
  auto u = parseUrl(address);
  if (!u || u->scheme.empty() || !u->hasHost || u->host.empty()) return {};
  return u->scheme + "://" + u->host;
}

}  // namespace qb
