#pragma once
// Member lookup for JSON read into records the way the server and older shells wrote them: names
// match without regard to ASCII letter case, and of several matches the last one wins.
#include <algorithm>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qb::detail {

inline const nlohmann::ordered_json* findMember(const nlohmann::ordered_json& object, std::string_view name) {
  const nlohmann::ordered_json* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      found = &value;
  }
  return found;
}

}  // namespace qb::detail
