/*
 * Parses an Ed25519 update key and checks signatures over a package digest with it, using OpenSSL.
 * ParsePublicKey goes from PEM to DER to a typed key to 32 raw bytes, and verifyDigestSignature
 * rebuilds an OpenSSL key from those bytes for each plain Ed25519 check. OpenSSL queues its errors
 * per thread, so a failed call here is followed by emptying the queue, which keeps old errors out
 * of later messages.
 */
#include "internal/updatesign/updatesign.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "internal/updatesign/ed25519ph.hpp"

namespace qb::updatesign {
namespace {

std::string opensslError() {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (e == 0) return "malformed key";
  const char* reason = ERR_reason_error_string(e);
  return reason ? reason : "malformed key";
}

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

}  // namespace

Result<PublicKey> ParsePublicKey(std::string_view pemText) {
  // opensslError reports the oldest queued error, so one left by earlier work on this thread would
  // otherwise be blamed on the key.
  ERR_clear_error();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size())),
                                                BIO_free);
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long len = 0;
  if (!bio || PEM_read_bio(bio.get(), &name, &header, &data, &len) != 1) {
    ERR_clear_error();
    return fail("not a PEM public key");
  }
  OPENSSL_free(name);
  OPENSSL_free(header);
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> der(data, [](unsigned char* p) { OPENSSL_free(p); });

  // d2i_PUBKEY moves p past the bytes it used, so der keeps the start for freeing and p shows
  // whether anything follows the key.
  const unsigned char* p = der.get();
  PkeyPtr key(d2i_PUBKEY(nullptr, &p, len), EVP_PKEY_free);
  if (!key) return fail("parse public key: " + opensslError());
  if (p != der.get() + len) return fail("parse public key: trailing data after the key");
  if (!EVP_PKEY_is_a(key.get(), "ED25519")) {
    const char* type = EVP_PKEY_get0_type_name(key.get());
    return fail(std::string("public key is ") + (type ? type : "unknown") + ", want Ed25519");
  }
  PublicKey out{};
  // n goes in as the buffer's capacity and comes back as the key's length; both must be 32.
  std::size_t n = out.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), out.data(), &n) != 1 || n != out.size()) {
    ERR_clear_error();
    return fail("parse public key: bad Ed25519 key");
  }
  return out;
}

Status verifyDigestSignature(const PublicKey& key, std::string_view algo, std::string_view digestAlgo,
                             std::string_view digest, std::string_view signature) {
  if (algo == "ecdsa-p256") return fail("signature algorithm \"ecdsa-p256\" does not fit the Ed25519 update key");
  if (algo == "ed25519ph") {
    if (digestAlgo != "sha512") return fail("ed25519ph signature needs a sha512 digest");
    if (!ed25519phVerify(key, digest, signature)) return fail("bad signature");
    return {};
  }
  if (algo != "ed25519") return fail("unknown signature algorithm \"" + std::string(algo) + "\"");

  PkeyPtr pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, so no digest type is given and the whole message goes in with
  // one call. The chain stops at the first failure, so a failed allocation is also reported as a
  // bad signature.
  bool ok = pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
            EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                             reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) == 1;
  ERR_clear_error();
  if (!ok) return fail("bad signature");
  return {};
}

}  // namespace qb::updatesign
