#include "PairLaw.h"

#include <unistd.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace DravikCore {

long double RaiseToPower(long double x, std::int32_t n) {
  long double result = 1.0L;
  // |n| as unsigned, so that n = -2^31 does not overflow.
  std::uint32_t e = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  if (e == 0) return 1.0L;
  long double p = x;
  for (;;) {
    const bool bit = (e & 1u) != 0;
    e >>= 1;
    if (bit) {
      result = result * p;
      if (e == 0) break;
    }
    p = p * p;
  }
  if (n < 0) result = 1.0L / result;
  return result;
}

long double PairPotential(long double r) {
  const long double a = RaiseToPower(ConstR0, 6) / RaiseToPower(r, 6);
  const long double b = RaiseToPower(ConstR0, 12) / RaiseToPower(r, 12);
  return (a - b) * (-ConstU0);
}

long double PairForce(long double r) {
  const long double a = (RaiseToPower(ConstR0, 6) * (-6.0L)) / RaiseToPower(r, 7);
  const long double b = (RaiseToPower(ConstR0, 12) * 12.0L) / RaiseToPower(r, 13);
  return (a + b) * ConstU0;
}

namespace {

// Pair potentials are kept for the second half of the energy pass only when
// the triangle stays within this size; beyond it they are evaluated again.
constexpr long double kPairTableBudget = 512.0L * 1024 * 1024;

struct TScratchStore {
  std::vector<long double> x, y, fx, fy, pairU;
  TPairScratch view;
};

TScratchStore gScratch;

long double PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 4.0L * 1024 * 1024 * 1024;
  return static_cast<long double>(pages) * static_cast<long double>(pageSize);
}

}  // namespace

void EnsureAffordable(long double bytes) {
  // Linux grants huge allocations lazily and kills the process when they are
  // touched, so a size the machine cannot hold is refused up front.
  if (bytes > PhysicalMemory() / 2) throw EOutOfMemory();
}

TPairScratch& SizePairScratch(std::int64_t n) {
  const long double count = static_cast<long double>(n) + 1;
  const long double pairs = static_cast<long double>(n) * (static_cast<long double>(n) - 1) / 2;
  const bool keepPairs = pairs * sizeof(long double) <= kPairTableBudget;
  EnsureAffordable(4 * count * sizeof(long double) +
                   (keepPairs ? pairs * sizeof(long double) : 0));
  try {
    const auto size = static_cast<std::size_t>(n + 1);
    gScratch.x.assign(size, 0);
    gScratch.y.assign(size, 0);
    gScratch.fx.assign(size, 0);
    gScratch.fy.assign(size, 0);
    if (keepPairs) {
      gScratch.pairU.assign(static_cast<std::size_t>(pairs), 0);
    } else {
      gScratch.pairU.clear();
      gScratch.pairU.shrink_to_fit();
    }
  } catch (const std::bad_alloc&) {
    ReleasePairScratch();
    throw EOutOfMemory();
  }
  gScratch.view = {gScratch.x.data(), gScratch.y.data(), gScratch.fx.data(),
                   gScratch.fy.data(), keepPairs ? gScratch.pairU.data() : nullptr};
  return gScratch.view;
}

TPairScratch& PairScratchFor(std::int32_t n) {
  if (gScratch.x.size() == static_cast<std::size_t>(n) + 1) return gScratch.view;
  return SizePairScratch(n);
}

void ReleasePairScratch() {
  gScratch = TScratchStore{};
}

void ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR) {
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  for (std::int32_t k = 1; k <= n; ++k) {
    fx[k] = 0;
    fy[k] = 0;
  }
  long double least = minR ? *minR : 0;
  for (std::int32_t k = 1; k < n; ++k) {
    const long double xk = x[k];
    const long double yk = y[k];
    // Contributions from partners below k are already in fx[k], in order.
    long double fxk = fx[k];
    long double fyk = fy[k];
    for (std::int32_t j = k + 1; j <= n; ++j) {
      const long double dx = xk - x[j];
      const long double dy = yk - y[j];
      const long double r = PairDistance(dx, dy);
      if (r < least) least = r;
      const long double f = law.Force(r);
      const long double cx = f * dx / r;
      const long double cy = f * dy / r;
      fxk += cx;
      fyk += cy;
      fx[j] -= cx;
      fy[j] -= cy;
    }
    fx[k] = fxk;
    fy[k] = fyk;
  }
  if (minR) *minR = least;
}

}  // namespace DravikCore
