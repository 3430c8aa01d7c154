// The uniform generator behind RandomBetween. The run seeds it from a clock
// at every Start; tests seed it to repeat a run exactly.
#include <cstdint>
#include <random>

#include "model/DravikCore.h"

namespace DravikCore {

namespace {
std::mt19937_64 gEngine{0};

// R(n): uniform in 0 .. n - 1, and 0 when n is 0.
std::int64_t UniformBelow(std::uint64_t n) {
  if (n == 0) return 0;
  std::uniform_int_distribution<std::uint64_t> dist(0, n - 1);
  return static_cast<std::int64_t>(dist(gEngine));
}
}  // namespace

void SeedRandom(std::uint64_t seed) { gEngine.seed(seed); }

std::int32_t RandomBetween(std::int32_t a, std::int32_t b) {
  // The span of two 32-bit bounds needs 33 bits: work in 64 so it never wraps.
  const std::int64_t lo = a < b ? a : b;
  const std::int64_t hi = a < b ? b : a;
  return static_cast<std::int32_t>(lo + UniformBelow(static_cast<std::uint64_t>(hi - lo)));
}

}  // namespace DravikCore
