#include "tokens/token_service.hpp"
#include "bridge/bind.hpp"

#include <nlohmann/json.hpp>

namespace qb {
namespace {

using nlohmann::json;

// Compact, members in name order (nlohmann keeps objects sorted). Text that is not valid UTF-8
// cannot be written as JSON and comes back as an error.
Result<std::string> serialise(const json& object) {
  try {
    return object.dump();
  } catch (const json::exception& e) {
    return fail(e.what());
  }
}

Error keychainError(const Error& e) { return Error{e.message.empty() ? std::string("keychain failure") : e.message}; }

}  // namespace

TokenService::TokenService(Keychain& keychain, std::function<std::string()> server)
    : keychain_(keychain), server_(std::move(server)) {}

Status TokenService::Save(const std::string& data) {
  json object;
  try {
    object = json::parse(data);
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  if (object.is_null()) return fail("token data must be a JSON object");
  if (!object.is_object()) return fail(std::string("token data is ") + object.type_name() + ", not a JSON object");

  object["server"] = server_();
  auto text = serialise(object);
  if (!text) return std::unexpected(text.error());
  if (text->size() > kMaxSecretBytes) return fail("token data too large for the system keychain");

  auto stored = keychain_.set(kService, kAccount, *text);
  if (!stored) return std::unexpected(keychainError(stored.error()));
  return {};
}

Result<std::string> TokenService::Load() {
  auto secret = keychain_.get(kService, kAccount);
  if (!secret) {
    if (secret.error().notFound()) return std::string();
    return std::unexpected(keychainError(secret.error()));
  }

  json object = json::parse(*secret, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return *secret;  // not ours to interpret

  auto tag = object.find("server");
  if (tag != object.end() && tag->is_string()) {
    if (tag->get<std::string>() != server_()) {
      // Saved for another server: that sign-in must never be handed out again.
      (void)keychain_.remove(kService, kAccount);
      return std::string();
    }
    object.erase(tag);
    return serialise(object);
  }

  // Saved before items were tagged: tag it now, so a later server switch discards it.
  if (!server_().empty()) (void)Save(*secret);
  return *secret;
}

Status TokenService::Clear() {
  auto removed = keychain_.remove(kService, kAccount);
  if (!removed && !removed.error().notFound()) return std::unexpected(keychainError(removed.error()));
  return {};
}

void registerTokenService(ServiceRegistry& registry, TokenService& tokens) {
  bind(registry, "TokenService", "Load", [&tokens] { return tokens.Load(); });
  bind(registry, "TokenService", "Save", [&tokens](const std::string& data) { return tokens.Save(data); });
  bind(registry, "TokenService", "Clear", [&tokens] { return tokens.Clear(); });
}

}  // namespace qb
