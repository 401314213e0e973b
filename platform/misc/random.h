// Seedable random whole numbers for the game (one generator per run; tests reseed it).
#pragma once

#include <cstdint>

namespace pf {

class Random {
 public:
  // A whole number in the half-open range [minInclusive, maxExclusive); returns min if the range is
  // empty.
  static int range(int minInclusive, int maxExclusive);
  static void seed(uint64_t s);
  // The generator's whole state: seed(state()) later repeats the numbers from here.
  static uint64_t state();
};

}  // namespace pf
