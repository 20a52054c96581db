/*
 * Signs and verifies with Ed25519 arithmetic built on OpenSSL big numbers. Curve holds the
 * constants and converts between 32-byte encodings and points; sign and ed25519phVerify each build
 * one and combine its point operations with SHA-512 hashes reduced by the group order. Both sides
 * must hash the domain prefix, R, public key and message in the same order, or valid signatures
 * stop verifying. Malformed input gives an empty string when signing and false when verifying.
 */
#include "internal/updatesign/ed25519ph.hpp"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace qb::updatesign {
namespace {

struct BnFree {
  // Wipes the number before freeing it, because this type also holds the private scalar and the
  // nonce.
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

Bn newBn() { return Bn(BN_new()); }
Bn fromWord(unsigned long w) {
  Bn b = newBn();
  BN_set_word(b.get(), w);
  return b;
}
Bn fromLe(std::string_view bytes) {
  return Bn(BN_lebin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
}

// Hashes the parts in order as if they were joined, with no separator between them.
std::string sha512(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha512(), nullptr);
  for (auto p : parts) EVP_DigestUpdate(md.get(), p.data(), p.size());
  unsigned char out[64];
  unsigned int n = 0;
  EVP_DigestFinal_ex(md.get(), out, &n);
  return std::string(reinterpret_cast<char*>(out), n);
}

// Points in extended coordinates (X:Y:Z:T), x = X/Z, y = Y/Z, x*y = T/Z, on -x^2 + y^2 = 1 + d x^2 y^2.
struct Point {
  Bn x, y, z, t;
};

// The methods are const but share one BN_CTX as scratch space, so an instance must not be used by
// two threads at once.
class Curve {
 public:
  Curve() : ctx_(BN_CTX_new()) {
    // The field prime p = 2^255 - 19; coordinates are computed modulo p.
    p_ = newBn();
    BN_set_bit(p_.get(), 255);
    BN_sub_word(p_.get(), 19);
    l_ = newBn();
    // With a null pointer BN_dec2bn allocates the number, which is why it is freed by hand below.
    // The group order is 2^252 plus this tail.
    BIGNUM* tail = nullptr;
    BN_dec2bn(&tail, "27742317777372353535851937790883648493");
    BN_set_bit(l_.get(), 252);
    BN_add(l_.get(), l_.get(), tail);
    BN_free(tail);
    // d = -121665 / 121666
    d_ = newBn();
    Bn inv(BN_mod_inverse(nullptr, fromWord(121666).get(), p_.get(), ctx()));
    BN_mod_mul(d_.get(), fromWord(121665).get(), inv.get(), p_.get(), ctx());
    // p minus the quotient is its negative modulo p, which gives d its minus sign.
    BN_sub(d_.get(), p_.get(), d_.get());
    d2_ = newBn();
    BN_mod_add(d2_.get(), d_.get(), d_.get(), p_.get(), ctx());
    // The standard base point, y = 4/5, in its little-endian encoding. decode uses p_ and d_, so
    // this step must stay after them.
    std::string base(32, '\x66');
    base[0] = '\x58';
    base_ = *decode(base);
  }

  const BIGNUM* order() const { return l_.get(); }
  BN_CTX* ctx() const { return ctx_.get(); }
  const Point& base() const { return base_; }

  Point identity() const { return Point{fromWord(0), fromWord(1), fromWord(1), fromWord(0)}; }

  // RFC 8032 5.1.4; the formula is complete, so it also doubles.
  Point add(const Point& a, const Point& b) const {
    // No inversion is needed here. Adding the identity to (X, Y, Z) gives E = 2X, H = 2Y and F = G
    // = 2Z, so the result is (4XZ, 4YZ, 4Z^2), the same point with another Z.
    Bn t1 = newBn(), t2 = newBn();
    Bn A = newBn(), B = newBn(), C = newBn(), D = newBn();
    sub(t1, a.y, a.x);
    sub(t2, b.y, b.x);
    mul(A, t1, t2);
    addm(t1, a.y, a.x);
    addm(t2, b.y, b.x);
    mul(B, t1, t2);
    mul(t1, a.t, b.t);
    mul(C, t1, d2_);
    mul(t1, a.z, b.z);
    addm(D, t1, t1);
    Bn E = newBn(), F = newBn(), G = newBn(), H = newBn();
    sub(E, B, A);
    sub(F, D, C);
    addm(G, D, C);
    addm(H, B, A);
    Point r{newBn(), newBn(), newBn(), newBn()};
    mul(r.x, E, F);
    mul(r.y, G, H);
    mul(r.t, E, H);
    mul(r.z, F, G);
    return r;
  }

  Point scalarMul(const BIGNUM* k, const Point& p) const {
    Point r = identity();
    // Doubles and adds from the top bit down. For k = 5, binary 101, r becomes P, 2P, then 4P + P.
    // A zero k skips the loop and gives the identity.
    for (int i = BN_num_bits(k) - 1; i >= 0; --i) {
      r = add(r, r);
      if (BN_is_bit_set(k, i)) r = add(r, p);
    }
    return r;
  }

  std::string encode(const Point& p) const {
    // Dividing by Z gives equal points equal bytes, however they were computed; verification
    // relies on this.
    Bn zinv(BN_mod_inverse(nullptr, p.z.get(), p_.get(), ctx()));
    Bn x = newBn(), y = newBn();
    mul(x, p.x, zinv);
    mul(y, p.y, zinv);
    std::string out(32, '\0');
    BN_bn2lebinpad(y.get(), reinterpret_cast<unsigned char*>(out.data()), 32);
    // y is below 2^255, so the top bit is free to carry the parity of x.
    if (BN_is_odd(x.get())) out[31] = static_cast<char>(out[31] | 0x80);
    return out;
  }

  // RFC 8032 5.1.3.
  std::optional<Point> decode(std::string_view bytes) const {
    if (bytes.size() != 32) return std::nullopt;
    std::string ybytes(bytes);
    bool sign = (static_cast<unsigned char>(ybytes[31]) & 0x80) != 0;
    ybytes[31] = static_cast<char>(ybytes[31] & 0x7f);
    Bn y = fromLe(ybytes);
    // Refusing y at or above p leaves one accepted spelling for each y.
    if (BN_cmp(y.get(), p_.get()) >= 0) return std::nullopt;
    Bn yy = newBn(), u = newBn(), v = newBn();
    mul(yy, y, y);
    // The curve equation solved for x: x^2 = (y^2 - 1) / (d y^2 + 1), with u above and v below.
    BN_mod_sub(u.get(), yy.get(), BN_value_one(), p_.get(), ctx());
    mul(v, d_, yy);
    BN_mod_add(v.get(), v.get(), BN_value_one(), p_.get(), ctx());
    Bn vinv(BN_mod_inverse(nullptr, v.get(), p_.get(), ctx()));
    Bn xx = newBn();
    mul(xx, u, vinv);
    Bn x;
    if (BN_is_zero(xx.get())) {
      // Zero is its own negative, so a set sign bit would be a second encoding of the same point.
      if (sign) return std::nullopt;
      x = fromWord(0);
    } else {
      x = Bn(BN_mod_sqrt(nullptr, xx.get(), p_.get(), ctx()));
      // A value without a root leaves an error on the thread's OpenSSL queue, where later code
      // could take it for its own.
      ERR_clear_error();
      if (!x) return std::nullopt;
      // BN_mod_sqrt does not promise to check that a root exists.
      Bn check = newBn();
      mul(check, x, x);
      if (BN_cmp(check.get(), xx.get()) != 0) return std::nullopt;
      // The roots x and p - x differ in parity because p is odd, so the sign bit selects exactly
      // one.
      if ((BN_is_odd(x.get()) != 0) != sign) BN_sub(x.get(), p_.get(), x.get());
    }
    Point r{std::move(x), std::move(y), fromWord(1), newBn()};
    mul(r.t, r.x, r.y);
    return r;
  }

  // The 64-byte hash read as a little-endian number, reduced modulo the group order.
  Bn reduce(std::string_view hash) const {
    Bn h = fromLe(hash);
    Bn r = newBn();
    BN_nnmod(r.get(), h.get(), l_.get(), ctx());
    return r;
  }

 private:
  // These three helpers work modulo p and are for coordinates. Scalars are reduced by the group
  // order instead, in reduce and sign.
  void mul(Bn& r, const Bn& a, const Bn& b) const { BN_mod_mul(r.get(), a.get(), b.get(), p_.get(), ctx()); }
  void addm(Bn& r, const Bn& a, const Bn& b) const { BN_mod_add(r.get(), a.get(), b.get(), p_.get(), ctx()); }
  void sub(Bn& r, const Bn& a, const Bn& b) const { BN_mod_sub(r.get(), a.get(), b.get(), p_.get(), ctx()); }

  std::unique_ptr<BN_CTX, CtxFree> ctx_;
  Bn p_, l_, d_, d2_;
  Point base_;
};

// The last two bytes are appended as characters because a zero byte inside a literal would end the
// string. The prefix is 34 bytes long.
const std::string kDomPrefix = std::string("SigEd25519 no Ed25519 collisions") + '\x01' + '\x00';

// dom: the domain prefix ("" for pure Ed25519).
std::string sign(std::string_view dom, std::string_view seed, std::string_view message) {
  if (seed.size() != 32) return "";
  Curve c;
  std::string h = sha512({seed});
  std::string scalar = h.substr(0, 32);
  // Clamping: the low three bits are cleared to make the scalar a multiple of 8, bit 255 is
  // cleared and bit 254 is set.
  scalar[0] = static_cast<char>(scalar[0] & 0xf8);
  scalar[31] = static_cast<char>((scalar[31] & 0x7f) | 0x40);
  Bn a = fromLe(scalar);
  OPENSSL_cleanse(scalar.data(), scalar.size());
  std::string pub = c.encode(c.scalarMul(a.get(), c.base()));
  // The nonce comes from the second half of the seed's hash and the message, so the same input
  // always gives the same signature. h can be wiped only after this.
  Bn r = c.reduce(sha512({dom, std::string_view(h).substr(32), message}));
  OPENSSL_cleanse(h.data(), h.size());
  std::string rEnc = c.encode(c.scalarMul(r.get(), c.base()));
  Bn k = c.reduce(sha512({dom, rEnc, pub, message}));
  Bn s = newBn();
  // S = (k * a + r) modulo the group order, which is what makes [S]B equal R + [k]A.
  BN_mod_mul(s.get(), k.get(), a.get(), c.order(), c.ctx());
  BN_mod_add(s.get(), s.get(), r.get(), c.order(), c.ctx());
  std::string sEnc(32, '\0');
  BN_bn2lebinpad(s.get(), reinterpret_cast<unsigned char*>(sEnc.data()), 32);
  return rEnc + sEnc;
}

}  // namespace

bool ed25519phVerify(const std::array<unsigned char, 32>& publicKey, std::string_view prehash,
                     std::string_view signature) {
  if (prehash.size() != 64 || signature.size() != 64) return false;
  Curve c;
  std::string_view pub(reinterpret_cast<const char*>(publicKey.data()), publicKey.size());
  auto a = c.decode(pub);
  auto r = c.decode(signature.substr(0, 32));
  if (!a || !r) return false;
  Bn s = fromLe(signature.substr(32));
  // Without this bound, S plus the group order would pass as a second signature for the same
  // message.
  if (BN_cmp(s.get(), c.order()) >= 0) return false;
  Bn k = c.reduce(sha512({kDomPrefix, signature.substr(0, 32), pub, prehash}));
  // [S]B = R + [k]A, compared through the canonical encodings.
  std::string left = c.encode(c.scalarMul(s.get(), c.base()));
  std::string right = c.encode(c.add(*r, c.scalarMul(k.get(), *a)));
  return CRYPTO_memcmp(left.data(), right.data(), 32) == 0;
}

std::string ed25519phSign(std::string_view seed, std::string_view prehash) {
  // Only the pre-hash length is checked here; sign checks the seed.
  if (prehash.size() != 64) return "";
  return sign(kDomPrefix, seed, prehash);
}

std::string ed25519SignWithoutPrehash(std::string_view seed, std::string_view message) {
  // The message may have any length, as it is hashed whole rather than taken as a digest.
  return sign("", seed, message);
}

}  // namespace qb::updatesign
