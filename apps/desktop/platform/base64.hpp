#pragma once
// Byte arrays cross the bridge as Base64 text.
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb {

std::string base64Encode(std::string_view bytes);
Result<std::string> base64Decode(std::string_view text);

}  // namespace qb
