/*
 * Checks the update signature code at three levels: reading a PEM public key, the Ed25519 and
 * Ed25519ph arithmetic, and the choice of algorithm for a signature over a package digest. The
 * arithmetic is held against a published vector and against OpenSSL, so the later test that signs
 * with the code under test rests on those two. Refusals are compared by their message text, so
 * rewording an error breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/updatesign/ed25519ph.hpp"
#include "internal/updatesign/updatesign.hpp"
#include "update/testing/keys.hpp"

using qb::updatesign::ParsePublicKey;
using qb::updatesign::verifyDigestSignature;
namespace t = qb::update::testing;

namespace {

// Two digits make one byte, so "833f" becomes 0x83 0x3f. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes std::stoi throw, which fails the test.
std::string unhex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

std::string keyBytes(const qb::updatesign::PublicKey& k) {
  return std::string(reinterpret_cast<const char*>(k.data()), k.size());
}

}  // namespace

TEST(ParsePublicKey, AcceptsAnEd25519KeyWhateverTheLabelAndSurroundingText) {
  t::Ed25519Pair pair;
  std::string pem = pair.pem();
  // The 113 bytes are 27 for the BEGIN line, 61 for the 44-byte key structure written as 60 Base64
  // characters, and 25 for the END line, newlines counted.
  EXPECT_EQ(pem.size(), 113u);  // marker lines included, as compiled into release builds

  auto key = ParsePublicKey(pem);
  ASSERT_TRUE(key) << key.error().message;
  std::string raw(32, '\0');
  std::size_t n = raw.size();
  EVP_PKEY_get_raw_public_key(pair.key.get(), reinterpret_cast<unsigned char*>(raw.data()), &n);
  EXPECT_EQ(keyBytes(*key), raw);

  std::string relabelled = pem;
  // Both labels have 10 characters. The first replace takes the BEGIN line, which leaves the END
  // line as the one match for rfind.
  relabelled.replace(relabelled.find("PUBLIC KEY"), 10, "UPDATE KEY");
  relabelled.replace(relabelled.rfind("PUBLIC KEY"), 10, "UPDATE KEY");
  auto again = ParsePublicKey("comment before the block\n" + relabelled + "trailing words\n");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(keyBytes(*again), raw);
}

TEST(ParsePublicKey, RefusesWhatIsNotAnEd25519Key) {
  // The block is well formed and its Base64 decodes to 12 zero bytes, so the refusal has to come
  // from the key parser and not from the PEM reader.
  std::string garbage = "-----BEGIN PUBLIC KEY-----\nAAAAAAAAAAAAAAAA\n-----END PUBLIC KEY-----\n";
  std::string pem = t::Ed25519Pair().pem();

  // With prefix set, only the start of the message is fixed, because the rest is the parser's own
  // reason. The unterminated case keeps 60 of the 113 characters: the BEGIN line and 33 characters
  // of Base64, with no END line.
  struct Case {
    std::string name, text, want;
    bool prefix;
  } cases[] = {
      {"empty", "", "not a PEM public key", false},
      {"placeholder text", "replace me with scripts/update-keygen.sh\n", "not a PEM public key", false},
      {"unterminated block", pem.substr(0, 60), "not a PEM public key", false},
      {"not a key inside", garbage, "parse public key: ", true},
      {"rsa", t::publicPem(t::generateKey("RSA").get()), "public key is RSA, want Ed25519", false},
      {"ecdsa p-256", t::publicPem(t::generateKey("EC", "P-256").get()), "public key is EC, want Ed25519", false},
      {"x25519", t::publicPem(t::generateKey("X25519").get()), "public key is X25519, want Ed25519", false},
  };
  for (const auto& c : cases) {
    auto r = ParsePublicKey(c.text);
    ASSERT_FALSE(r) << c.name;
    if (c.prefix) {
      EXPECT_TRUE(r.error().message.starts_with(c.want)) << c.name << ": " << r.error().message;
      EXPECT_GT(r.error().message.size(), c.want.size()) << c.name << ": the parser's reason is missing";
    } else {
      EXPECT_EQ(r.error().message, c.want) << c.name;
    }
  }
}

// RFC 8032, 7.3: the Ed25519ph test vector.
TEST(Ed25519ph, MatchesThePublishedVector) {
  std::string seed = unhex("833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42");
  std::string pub = unhex("ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf");
  std::string sig = unhex(
      "98a70222f0b8121aa9d30f813d683f809e462b469c7ff87639499bb94e6dae41"
      "31f85042463c2a355a2003d062adf5aaa10b8c61e636062aaad11c2a26083406");
  // Ed25519ph signs the 64-byte SHA-512 of the message, so the functions get the digest of "abc"
  // and not the text itself.
  std::string prehash = t::digestOf("sha512", "abc");

  EXPECT_EQ(qb::updatesign::ed25519phSign(seed, prehash), sig);
  qb::updatesign::PublicKey key;
  std::copy(pub.begin(), pub.end(), key.begin());
  EXPECT_TRUE(qb::updatesign::ed25519phVerify(key, prehash, sig));

  std::string flipped = sig;
  // One changed bit in the first half of the 64-byte signature must be enough to refuse it.
  flipped[5] = static_cast<char>(flipped[5] ^ 1);
  EXPECT_FALSE(qb::updatesign::ed25519phVerify(key, prehash, flipped));
  EXPECT_FALSE(qb::updatesign::ed25519phVerify(key, t::digestOf("sha512", "abd"), sig));
}

// The arithmetic behind Ed25519ph, run without the pre-hash, must agree with OpenSSL's Ed25519.
TEST(Ed25519ph, ArithmeticAgreesWithOpenSSL) {
  for (int i = 0; i < 4; ++i) {
    t::Ed25519Pair pair;
    std::string message = "package digest " + std::to_string(i);
    EXPECT_EQ(qb::updatesign::ed25519SignWithoutPrehash(pair.seed(), message), pair.sign(message));
  }
}

TEST(VerifyDigestSignature, ChecksEachAlgorithmOverTheDigest) {
  t::Ed25519Pair pair, other;
  auto key = *ParsePublicKey(pair.pem());
  std::string sha256 = t::digestOf("sha256", "package bytes");
  std::string sha512 = t::digestOf("sha512", "package bytes");
  std::string pure = pair.sign(sha256);
  // The two schemes give different signatures even over the same digest, since Ed25519ph mixes in
  // a prefix of its own. The case "pure signature named ph" depends on that.
  std::string ph = qb::updatesign::ed25519phSign(pair.seed(), sha512);

  struct Case {
    std::string name, algo, digestAlgo, digest, signature, want;  // want "" = verifies
  } cases[] = {
      {"ed25519 over sha256", "ed25519", "sha256", sha256, pure, ""},
      {"ed25519 over sha512", "ed25519", "sha512", sha512, pair.sign(sha512), ""},
      {"ed25519ph over sha512", "ed25519ph", "sha512", sha512, ph, ""},
      {"ed25519ph needs sha512", "ed25519ph", "sha256", sha256, ph, "ed25519ph signature needs a sha512 digest"},
      {"other digest", "ed25519", "sha256", t::digestOf("sha256", "other bytes"), pure, "bad signature"},
      {"other key", "ed25519", "sha256", sha256, other.sign(sha256), "bad signature"},
      {"ph by other key", "ed25519ph", "sha512", sha512, qb::updatesign::ed25519phSign(other.seed(), sha512),
       "bad signature"},
      {"short signature", "ed25519", "sha256", sha256, pure.substr(0, 63), "bad signature"},
      {"pure signature named ph", "ed25519ph", "sha512", sha512, pair.sign(sha512), "bad signature"},
      {"ecdsa", "ecdsa-p256", "sha256", sha256, pure,
       "signature algorithm \"ecdsa-p256\" does not fit the Ed25519 update key"},
      {"unknown", "rsa", "sha256", sha256, pure, "unknown signature algorithm \"rsa\""},
  };
  for (const auto& c : cases) {
    auto r = verifyDigestSignature(key, c.algo, c.digestAlgo, c.digest, c.signature);
    if (c.want.empty()) {
      EXPECT_TRUE(r) << c.name << ": " << r.error().message;
    } else {
      // ASSERT ends the test here, because reading error() from a result that succeeded would not
      // be valid.
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().message, c.want) << c.name;
    }
  }
}
