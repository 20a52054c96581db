// normalizeServer on arbitrary text: never crashes, and what it accepts is a stable origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/address.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto origin = qb::normalizeServer(text);
  (void)qb::originOf(text);
  if (!origin) {
    // A refusal must carry one of the two known messages; another text counts as a failure.
    if (origin.error().message != qb::kInvalidAddressMessage && origin.error().message != qb::kNeedsHttpsMessage)
      std::abort();
    return 0;
  }
  // Normalizing an accepted origin again must return it unchanged.
  auto again = qb::normalizeServer(*origin);
  if (!again || *again != *origin) std::abort();
  if (qb::originOf(*origin) != *origin) std::abort();
  if (!origin->starts_with("https://") && !origin->starts_with("http://")) std::abort();
  // The search starts after "://", at 8 for https, so the scheme's own slashes do not count.
  if (origin->find_first_of("/?#@ ", origin->find("://") + 3) != std::string::npos) std::abort();
  return 0;
}
