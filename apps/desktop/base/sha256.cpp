/*
 * Wraps an OpenSSL digest context that is fed in chunks and read once. The ok flag in Ctx steers
 * it: a failed set-up or a finished digest clears it, after which update does nothing and the
 * results are empty strings. sha256Hex is the one-shot form, and hexLower serves both digests and
 * random keys.
 */
#include "base/sha256.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace qb {

struct Digest::Ctx {
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> md{EVP_MD_CTX_new()};
  bool ok = false;
};

Digest::Digest(Algo algo) : ctx_(std::make_unique<Ctx>()) {
  const EVP_MD* md = algo == Algo::Sha512 ? EVP_sha512() : EVP_sha256();
  ctx_->ok = ctx_->md && EVP_DigestInit_ex(ctx_->md.get(), md, nullptr) == 1;
}
// Defaulted here because unique_ptr needs the complete Ctx to delete it, and the header only
// declares that type.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

// A moved-from Digest has a null ctx_ and so reports false.
bool Digest::ok() const { return ctx_ && ctx_->ok; }

void Digest::update(std::string_view chunk) {
  if (ok()) EVP_DigestUpdate(ctx_->md.get(), chunk.data(), chunk.size());
}

std::string Digest::bytes() {
  if (!ok()) return {};
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_->md.get(), out, &n);
  ctx_->ok = false;
  return std::string(reinterpret_cast<char*>(out), n);
}

std::string Digest::hex() { return hexLower(bytes()); }

std::string hexLower(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

// Gives 2n digits, or an empty string when the random source fails, so callers must treat empty as
// failure.
std::string secureRandomHex(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  if (RAND_bytes(bytes.data(), static_cast<int>(n)) != 1) return {};
  return hexLower(std::string_view(reinterpret_cast<const char*>(bytes.data()), n));
}

std::string sha256Hex(std::string_view data) {
  Digest d;
  d.update(data);
  return d.hex();
}

}  // namespace qb
