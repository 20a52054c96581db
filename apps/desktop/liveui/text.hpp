#pragma once
// Small text helpers of the live UI: Unicode-aware trimming and cutting, and quoting for messages.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace qb::liveui {

using qb::decodeRune;
using qb::Rune;
using qb::trimSpace;
using qb::validUtf8;

// The first n code points of s (a byte that is not valid UTF-8 counts as one).
std::string_view firstCodePoints(std::string_view s, std::size_t n);

// A double-quoted, escaped form for messages: quotes, backslashes, control and invisible characters
// and bytes that are not UTF-8 are written as escapes (\n, \x00, \u2028), so a value cannot break a
// log line or pass for something else.
std::string quote(std::string_view s);

}  // namespace qb::liveui
