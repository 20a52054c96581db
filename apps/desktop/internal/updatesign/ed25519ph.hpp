#pragma once
// Ed25519ph (RFC 8032, empty context): the signature over a SHA-512 pre-hash. The OpenSSL 3.0 found on
// these machines only offers pure Ed25519 through EVP, so the curve arithmetic is done here with its
// big numbers. Only public values are involved in verifying; signing is for the release tooling and
// tests and makes no claim to run in constant time.
#include <array>
#include <string>
#include <string_view>

namespace qb::updatesign {

// prehash: the 64-byte SHA-512 of the message; signature: 64 bytes.
bool ed25519phVerify(const std::array<unsigned char, 32>& publicKey, std::string_view prehash,
                     std::string_view signature);

// seed: the 32-byte private key; answers the 64-byte signature, or "" when the input is malformed.
std::string ed25519phSign(std::string_view seed, std::string_view prehash);

// Pure Ed25519 with the same arithmetic; lets tests hold the arithmetic against OpenSSL.
std::string ed25519SignWithoutPrehash(std::string_view seed, std::string_view message);

}  // namespace qb::updatesign
