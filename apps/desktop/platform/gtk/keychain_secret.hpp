#pragma once
// The keychain on the freedesktop Secret Service (gnome-keyring, KWallet, ...) through libsecret.
#include <mutex>

#include "platform/keychain.hpp"

namespace qb {

class SecretServiceKeychain final : public Keychain {
 public:
  Result<std::string> get(const std::string& service, const std::string& account) override;
  Status set(const std::string& service, const std::string& account, const std::string& secret) override;
  Status remove(const std::string& service, const std::string& account) override;

 private:
  // libsecret's synchronous calls share one service proxy; one call at a time keeps them simple.
  std::mutex mu_;
};

}  // namespace qb
