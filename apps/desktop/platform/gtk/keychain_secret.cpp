/*
 * Stores, reads and deletes secrets through libsecret's blocking calls, keyed by a service and
 * account pair. Each operation takes the mutex, builds the same two-attribute table and passes it
 * with the shared schema, so what set() stores is what get() and remove() match. Outcomes are
 * split into success, a coded "not found" and a general failure.
 */
#include "platform/gtk/keychain_secret.hpp"

#include <libsecret/secret.h>

#include <memory>

namespace qb {
namespace {

// Items are found by these two attributes; the schema name keeps other programs' items out of reach.
const SecretSchema* schema() {
  static const SecretSchema s = [] {
    // Zeroed first because libsecret reads attributes up to the first entry with a null name.
    SecretSchema v{};
    v.name = "org.quillbank.Desktop.Keychain";
    v.flags = SECRET_SCHEMA_NONE;
    v.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    v.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return v;
  }();
  return &s;
}

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;

// The table borrows the strings: they outlive every call below.
Attributes attributes(const std::string& service, const std::string& account) {
  Attributes t(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(t.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(t.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return t;
}

// Takes ownership of the error and frees it once the message has been copied.
std::unexpected<Error> failure(GError* error) {
  g_autoptr(GError) owned = error;
  return std::unexpected(Error{owned && owned->message ? owned->message : "keychain failure"});
}

// Carries a code, so callers can tell a missing item from a keychain that failed.
std::unexpected<Error> notFound() { return std::unexpected(Error{"not found", std::string(errc::kNotFound)}); }

}  // namespace

Result<std::string> SecretServiceKeychain::get(const std::string& service, const std::string& account) {
  std::lock_guard lock(mu_);
  auto attrs = attributes(service, account);
  GError* error = nullptr;
  SecretValue* raw = secret_password_lookupv_binary_sync(schema(), attrs.get(), nullptr, &error);
  // A null value can mean either an error or no match, so the error has to be tested first.
  if (error) return failure(error);
  if (!raw) return notFound();
  g_autoptr(SecretValue) value = raw;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // Copied by length, so zero bytes inside a secret survive, and before value releases the buffer.
  return std::string(bytes, length);
}

Status SecretServiceKeychain::set(const std::string& service, const std::string& account, const std::string& secret) {
  std::lock_guard lock(mu_);
  auto attrs = attributes(service, account);
  g_autoptr(SecretValue) value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  // Display text only, such as "mail (ann)"; lookups go by the attributes.
  std::string label = service + " (" + account + ")";
  GError* error = nullptr;
  // Storing with the same attributes replaces the item in one step.
  if (!secret_password_storev_binary_sync(schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                          nullptr, &error)) {
    return failure(error);
  }
  return {};
}

Status SecretServiceKeychain::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mu_);
  auto attrs = attributes(service, account);
  GError* error = nullptr;
  // FALSE is returned both on error and when nothing matched, hence the two checks in this order.
  gboolean removed = secret_password_clearv_sync(schema(), attrs.get(), nullptr, &error);
  if (error) return failure(error);
  if (!removed) return notFound();
  return {};
}

}  // namespace qb
