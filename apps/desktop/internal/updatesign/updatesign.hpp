#pragma once
// The update signature key and the checks made with it: the compiled-in PEM key must be an Ed25519
// SubjectPublicKeyInfo, and a release's signature is made over the package's digest.
#include <array>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb::updatesign {

using PublicKey = std::array<unsigned char, 32>;

// The first PEM block of text (its label is not checked), parsed as an Ed25519 public key.
Result<PublicKey> ParsePublicKey(std::string_view pemText);

// Checks signature (raw bytes) over digest (raw bytes of the package's digest) with key.
// algo: "ed25519" (the digest is the signed message) or "ed25519ph" (the digest is the SHA-512
// pre-hash, so digestAlgo must be "sha512"); "ecdsa-p256" cannot be made with an Ed25519 key.
Status verifyDigestSignature(const PublicKey& key, std::string_view algo, std::string_view digestAlgo,
                             std::string_view digest, std::string_view signature);

}  // namespace qb::updatesign
