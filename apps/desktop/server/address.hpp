#pragma once
// Server addresses as people type them, and the origins the shell keeps ("https://host:port").
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb {

inline constexpr std::string_view kInvalidAddressMessage =
    "Enter a valid server address, for example https://quillbank.example.com";
inline constexpr std::string_view kNeedsHttpsMessage = "The address must start with https://";

// The parts of an absolute URL that matter for an origin. Parsing follows the common URL grammar:
// "scheme:" then "//authority" then path, "?query", "#fragment"; a text without a scheme or
// without "//" has no host part.
struct ParsedUrl {
  std::string scheme;    // lower case; empty when none
  bool hasHost = false;  // an authority ("//...") was present
  std::string host;      // as typed, with [brackets] and ":port" when a port was written
  std::string hostname;  // host without brackets and port
  std::string port;      // digits, or empty
};

// Empty on a malformed address (control characters, bad escapes, bad port, characters a host
// name cannot hold).
std::optional<ParsedUrl> parseUrl(std::string_view address);

// The origin of a typed address, or kInvalidAddressMessage / kNeedsHttpsMessage as the error.
Result<std::string> normalizeServer(std::string_view address);

// "localhost" in any letter case, 127.0.0.0/8 and ::1 (also as ::ffff:127.x.y.z). host has no
// brackets and no port.
bool isLoopbackHost(std::string_view host);

// scheme "://" host of a parsed address; empty when it does not parse or lacks a scheme or host.
std::string originOf(std::string_view address);

}  // namespace qb
