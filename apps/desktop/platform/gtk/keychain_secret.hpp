#pragma once
// The keychain on the freedesktop Secret Service (gnome-keyring, KWallet, ...) through libsecret.
#include <mutex>

#include "platform/keychain.hpp"

namespace qb {

class SecretServiceKeychain final : public Keychain {
 public:
  std::expected<std::string, KeychainError> get(const std::string& service, const std::string& account) override;
  std::expected<void, KeychainError> set(const std::string& service, const std::string& account,
                                         const std::string& secret) override;
  std::expected<void, KeychainError> remove(const std::string& service, const std::string& account) override;

 private:
  // libsecret's synchronous calls share one service proxy; one call at a time keeps them simple.
  std::mutex mu_;
};

}  // namespace qb
