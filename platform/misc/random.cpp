#include "platform/misc/random.h"

namespace pf {
namespace {
uint64_t g_state = 0x853c49e6748fea9bULL;

uint64_t next() {
  // splitmix64: small, fast and the same on every machine.
  uint64_t z = (g_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  return int(int64_t(lo) + int64_t(next() % span));
}
void Random::seed(uint64_t s) { g_state = s; }
uint64_t Random::state() { return g_state; }

}  // namespace pf
