#pragma once
// Streaming digests (SHA-256, and SHA-512 where a feed asks for it) and random keys, over OpenSSL.
#include <memory>
#include <string>
#include <string_view>

namespace qb {

class Digest {
 public:
  enum class Algo { Sha256, Sha512 };
  explicit Digest(Algo algo = Algo::Sha256);
  ~Digest();
  Digest(Digest&&) noexcept;
  Digest& operator=(Digest&&) noexcept;

  // False when the algorithm is unavailable; update and the results then do nothing useful.
  bool ok() const;
  void update(std::string_view chunk);
  std::string bytes();  // the raw digest; ends the context
  std::string hex();    // lower-case hexadecimal; ends the context

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

std::string hexLower(std::string_view bytes);
std::string sha256Hex(std::string_view data);

// n bytes from the system's secure random source, as hexadecimal.
std::string secureRandomHex(std::size_t n);

}  // namespace qb
