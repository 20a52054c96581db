#pragma once
// Checks that a Quillbank server answers at an origin: GET <origin>/api/v1/instance.
#include <chrono>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace qb {

inline constexpr std::string_view kNoServerMessage = "No Quillbank server answered at that address";

struct ProbeLimits {
  std::chrono::milliseconds clientTimeout{10'000};
  int maxRequests = 5;                 // so at most 4 redirects
  std::size_t maxBodyBytes = 1 << 20;  // 1 MiB
};

// Fails with kNoServerMessage in every case but a 200 answer naming the product "quillbank". The
// reason (transport error, refused redirect, status, decoding) goes to *detail when given.
Status probeServer(std::chrono::steady_clock::time_point deadline, const std::string& origin,
                   std::string* detail = nullptr, const ProbeLimits& limits = {});

}  // namespace qb
