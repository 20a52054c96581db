#pragma once
// Keys and signatures made inside tests: a fresh Ed25519 pair per test, PEM texts of other key types,
// and digests, so no test depends on a key file.
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qb::update::testing {

using Pkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

inline Pkey generateKey(const char* type, const char* group = nullptr) {
  EVP_PKEY* k = nullptr;
  if (group)
    k = EVP_PKEY_Q_keygen(nullptr, nullptr, type, group);
  else if (std::string_view(type) == "RSA")
    k = EVP_PKEY_Q_keygen(nullptr, nullptr, type, static_cast<size_t>(2048));
  else
    k = EVP_PKEY_Q_keygen(nullptr, nullptr, type);
  if (!k) throw std::runtime_error("keygen failed");
  return Pkey(k, EVP_PKEY_free);
}

inline std::string publicPem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PUBKEY(bio.get(), key);
  char* data = nullptr;
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

inline std::string digestOf(std::string_view algo, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(data.data(), data.size(), out, &n, algo == "sha512" ? EVP_sha512() : EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

// An Ed25519 pair: its PEM public key, its 32-byte seed, and pure Ed25519 signing.
struct Ed25519Pair {
  Pkey key = generateKey("ED25519");
  std::string pem() const { return publicPem(key.get()); }
  std::string seed() const {
    std::string s(32, '\0');
    std::size_t n = s.size();
    EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(s.data()), &n);
    return s;
  }
  std::string sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
    std::string sig(64, '\0');
    std::size_t n = sig.size();
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    return sig;
  }
};

}  // namespace qb::update::testing
