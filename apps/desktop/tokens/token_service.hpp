#pragma once
// The page's sign-in, kept in the system keychain and tagged with the server it was saved for, so a
// sign-in never reaches another server.
#include <functional>
#include <string>

#include "base/error.hpp"
#include "bridge/registry.hpp"
#include "platform/keychain.hpp"

namespace qb {

class TokenService {
 public:
  static constexpr const char* kService = "Quillbank";
  static constexpr const char* kAccount = "auth";
  static constexpr std::size_t kMaxSecretBytes = 2048;

  // server answers the current server origin (empty when none is chosen); it is asked on every call.
  TokenService(Keychain& keychain, std::function<std::string()> server);

  // The saved object for the current server as JSON text; empty when there is none.
  Result<std::string> Load();
  // data must be a JSON object text; it is stored with the current server as its tag.
  Status Save(const std::string& data);
  Status Clear();

 private:
  Keychain& keychain_;
  std::function<std::string()> server_;
};

// TokenService.Load / Save / Clear for the page.
void registerTokenService(ServiceRegistry& registry, TokenService& tokens);

}  // namespace qb
