#pragma once
// The system keychain: one secret per service name and account, with a distinct "not found".
#include <expected>
#include <string>

namespace qb {

struct KeychainError {
  bool notFound = false;
  std::string message;
};

class Keychain {
 public:
  virtual ~Keychain() = default;
  virtual std::expected<std::string, KeychainError> get(const std::string& service, const std::string& account) = 0;
  virtual std::expected<void, KeychainError> set(const std::string& service, const std::string& account,
                                                 const std::string& secret) = 0;
  // Removing an item that does not exist answers notFound.
  virtual std::expected<void, KeychainError> remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace qb
