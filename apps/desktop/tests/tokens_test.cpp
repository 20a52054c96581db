// TokenService logic against a keychain double; the real Secret Service is exercised in
// gtk_services_test.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tokens/token_service.hpp"

namespace {

// A one-slot keychain held in memory sits behind a real TokenService, so a test can seed the
// stored text, call the service and inspect what remains. The fixture supplies the current server,
// which Save writes into the object as its tag and Load compares before answering. The last test
// takes the same path through the registry, as bridge calls do.
struct FakeKeychain : qb::Keychain {
  std::optional<std::string> secret;
  // A set text makes its call fail before the secret is looked at or changed, and it stays in
  // force for the rest of the test.
  std::optional<std::string> getError, setError, removeError;
  int sets = 0;

  qb::Result<std::string> get(const std::string& service, const std::string& account) override {
    EXPECT_EQ(service, "Quillbank");
    EXPECT_EQ(account, "auth");
    if (getError) return std::unexpected(qb::Error{*getError});
    // The not-found code is what lets Load turn this into an empty answer; remove needs it
    // likewise for Clear.
    if (!secret) return std::unexpected(qb::Error{"not found", std::string(qb::errc::kNotFound)});
    return *secret;
  }
  qb::Status set(const std::string&, const std::string&, const std::string& s) override {
    // Counted before the failure check, so a refused write counts too.
    ++sets;
    if (setError) return std::unexpected(qb::Error{*setError});
    secret = s;
    return {};
  }
  qb::Status remove(const std::string&, const std::string&) override {
    if (removeError) return std::unexpected(qb::Error{*removeError});
    if (!secret) return std::unexpected(qb::Error{"not found", std::string(qb::errc::kNotFound)});
    secret.reset();
    return {};
  }
};

struct Tokens : ::testing::Test {
  FakeKeychain keychain;
  std::string server = "https://a.example";
  // Declared last because it keeps a reference to keychain and its callback reads server.
  qb::TokenService tokens{keychain, [this] { return server; }};
};

TEST_F(Tokens, SaveRefusesWhatIsNotAnObject) {
  struct Case {
    std::string data, error;
  };
  for (const auto& c : std::vector<Case>{
           {"null", "token data must be a JSON object"},
           {"[1,2]", "token data is array, not a JSON object"},
           {"\"text\"", "token data is string, not a JSON object"},
       }) {
    auto saved = tokens.Save(c.data);
    ASSERT_FALSE(saved.has_value()) << c.data;
    EXPECT_EQ(saved.error().message, c.error);
  }
  // The third text starts with a valid object but fails because the parser accepts nothing after
  // it.
  for (std::string bad : {"", "{", "{\"a\":1} x", "not json"}) {
    auto saved = tokens.Save(bad);
    ASSERT_FALSE(saved.has_value()) << bad;
    EXPECT_NE(saved.error().message.find("parse error"), std::string::npos) << saved.error().message;
  }
  EXPECT_EQ(keychain.sets, 0);
}

TEST_F(Tokens, PageSentServerIsReplaced) {
  ASSERT_TRUE(tokens.Save(R"({"server":"https://evil.example","b":null,"a":"x"})").has_value());
  // Members come back in name order, the null one is kept, and only the server value changes.
  EXPECT_EQ(*keychain.secret, R"({"a":"x","b":null,"server":"https://a.example"})");
}

TEST_F(Tokens, KeychainFailuresCarryTheirOwnText) {
  keychain.setError = "collection is locked";
  EXPECT_EQ(tokens.Save("{}").error().message, "collection is locked");

  keychain.getError = "no secret service";
  EXPECT_EQ(tokens.Load().error().message, "no secret service");

  keychain.removeError = "permission denied";
  EXPECT_EQ(tokens.Clear().error().message, "permission denied");
}

TEST_F(Tokens, NothingStoredIsNotAnError) {
  EXPECT_EQ(*tokens.Load(), "");
  EXPECT_TRUE(tokens.Clear().has_value());
}

TEST_F(Tokens, FailuresInsideLoadAreIgnored) {
  // Re-tagging an untagged item fails: the item is still answered.
  keychain.secret = R"({"access_token":"t"})";
  keychain.setError = "read-only";
  EXPECT_EQ(*tokens.Load(), R"({"access_token":"t"})");

  // Deleting an item of another server fails: the sign-in is still withheld.
  keychain.secret = R"({"access_token":"t","server":"https://b.example"})";
  keychain.removeError = "busy";
  EXPECT_EQ(*tokens.Load(), "");
}

TEST_F(Tokens, NonTextTagCountsAsUntagged) {
  keychain.secret = R"({"access_token":"t","server":5})";
  // Load answers the text as it was read, with 5 still in it; only the stored copy gets the new
  // tag.
  EXPECT_EQ(*tokens.Load(), R"({"access_token":"t","server":5})");
  EXPECT_EQ(*keychain.secret, R"({"access_token":"t","server":"https://a.example"})");
}

TEST_F(Tokens, BoundMethods) {
  qb::ServiceRegistry registry;
  qb::registerTokenService(registry, tokens);
  ASSERT_TRUE(registry.call("TokenService", "Save", nlohmann::json::array({R"({"refresh_token":"r"})"})).has_value());
  // The tag added by Save is taken off again by Load, so the text matches what was saved.
  EXPECT_EQ(*registry.call("TokenService", "Load", nlohmann::json::array()), R"({"refresh_token":"r"})");
  // The argument is the text "null", not a JSON null, so it reaches Save's own check.
  EXPECT_EQ(registry.call("TokenService", "Save", nlohmann::json::array({"null"})).error().message,
            "token data must be a JSON object");
  ASSERT_TRUE(registry.call("TokenService", "Clear", nlohmann::json::array()).has_value());
  EXPECT_FALSE(keychain.secret.has_value());
}

}  // namespace
