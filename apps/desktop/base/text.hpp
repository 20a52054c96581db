#pragma once
// UTF-8 decoding and Unicode white space, shared by every parser of typed or downloaded text.
#include <cstddef>
#include <string>
#include <string_view>

namespace qb {

// Decodes one UTF-8 sequence at s[i]; returns the code point and its length, or (-1, 1) for a bad byte.
struct Rune {
  long cp;
  std::size_t len;
};
Rune decodeRune(std::string_view s, std::size_t i);

bool validUtf8(std::string_view s);

// ASCII white space and the Unicode blanks (no-break, ideographic, line and paragraph separators, ...).
bool isUnicodeSpace(long cp);

// Removes leading and trailing Unicode white space, including the non-breaking and other blanks a
// paste can bring.
std::string_view trimSpace(std::string_view s);

// Removes the given ASCII characters from both ends (protocol text: " \t" for header values).
std::string_view trimChars(std::string_view s, std::string_view chars);
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

// http:// or https:// (letter case as written): the only addresses the system browser is given.
bool isWebAddress(std::string_view url);

// ASCII letter case only, whatever the locale: for the names of protocols and formats (schemes, hosts,
// header and member names, digests).
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowerAscii(std::string_view s);
bool equalFold(std::string_view a, std::string_view b);

}  // namespace qb
