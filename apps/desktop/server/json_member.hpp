#pragma once
// Member lookup for JSON read into records the way the server and older shells wrote them: names
// match without regard to ASCII letter case, and of several matches the last one wins.
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/text.hpp"

namespace qb::detail {

inline const nlohmann::ordered_json* findMember(const nlohmann::ordered_json& object, std::string_view name) {
  const nlohmann::ordered_json* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (equalFold(key, name)) found = &value;
  }
  return found;
}

}  // namespace qb::detail
