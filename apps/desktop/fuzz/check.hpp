#pragma once
// What every fuzz target uses to state a property: a broken one ends the run, so libFuzzer keeps the input.
#include <cstdlib>

namespace qb::fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace qb::fuzz
