#pragma once
// The system keychain: one secret per service name and account, with a distinct "not found".
#include <string>

#include "base/error.hpp"

namespace qb {

class Keychain {
 public:
  virtual ~Keychain() = default;
  virtual Result<std::string> get(const std::string& service, const std::string& account) = 0;
  virtual Status set(const std::string& service, const std::string& account, const std::string& secret) = 0;
  // Removing an item that does not exist answers an error whose notFound() is true.
  virtual Status remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace qb
