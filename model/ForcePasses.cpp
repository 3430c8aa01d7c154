// The force passes: every pair once, on one thread or shared by two without
// changing any sum.
//
// How two threads share a pass. Molecules lo..hi are split into a left
// block [lo, split) and a right block [split, hi]. While one thread runs the
// ordinary pass inside the left block, the other evaluates every cross pair
// (a left, b right) with a in the outer loop, so each right molecule
// receives its left partners in increasing order; it keeps the cross
// values, which each left molecule adds after its own block, again in
// increasing order. The right block is then split the same way, until it is
// small enough to finish on one thread (the levels are planned with the
// scratch, see PairScratch.cpp).
#include "model/ForcePasses.h"

#include <algorithm>
#include <cfenv>

#include "model/PairWorkers.h"

namespace DravikCore {

namespace {

// The contribution of molecule j to molecule k, where (dx, dy) is k's
// position less j's; the pair's distance is taken into least. The
// contribution of k to j is its exact negative.
// With Keep, the pair's potential is stored at u as well.
template <bool Keep>
inline void Contribution(const TPairLaw& law, long double dx, long double dy, long double& least,
                         long double& cx, long double& cy, long double* u) {
  const long double r = PairDistance(dx, dy);
  if (r < least) least = r;
  long double f;
  if constexpr (Keep) {
    f = law.ForceAndPotential(r, *u);
  } else {
    f = law.Force(r);
  }
  cx = f * dx / r;
  cy = f * dy / r;
}

// The ordinary pass inside the block [lo, hi]: each pair once, adding onto
// forces that already hold the contributions of all partners below lo.
template <bool Keep>
long double BlockPass(TPairScratch& s, std::int32_t n, std::int32_t lo, std::int32_t hi,
                      const TPairLaw& law, long double least, long double* keptU) {
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  for (std::int32_t k = lo; k < hi; ++k) {
    const long double xk = x[k];
    const long double yk = y[k];
    // Contributions from partners below k are already in fx[k], in order.
    long double fxk = fx[k];
    long double fyk = fy[k];
    const std::int64_t rowBase = UpperIndex(n, k, k + 1) - (k + 1);  // + j: the pair (k, j)
    for (std::int32_t j = k + 1; j <= hi; ++j) {
      long double cx, cy;
      Contribution<Keep>(law, xk - x[j], yk - y[j], least, cx, cy,
                         Keep ? keptU + (rowBase + j) : nullptr);
      fxk += cx;
      fyk += cy;
      fx[j] -= cx;
      fy[j] -= cy;
    }
    fx[k] = fxk;
    fy[k] = fyk;
  }
  return least;
}

// The cross pairs of one level: right molecules receive their left partners
// in order; the values are kept for the left molecules.
template <bool Keep>
long double CrossPass(TPairScratch& s, std::int32_t n, const TCrossLevel& level,
                      const TPairLaw& law, long double least, long double* keptU) {
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  const std::int64_t width = level.hi - level.split + 1;
  for (std::int32_t a = level.lo; a < level.split; ++a) {
    const long double xa = x[a];
    const long double ya = y[a];
    long double* const rowX = s.CrossX + level.offset + (a - level.lo) * width;
    long double* const rowY = s.CrossY + level.offset + (a - level.lo) * width;
    const std::int64_t rowBase = UpperIndex(n, a, a + 1) - (a + 1);  // + b: the pair (a, b)
    for (std::int32_t b = level.split; b <= level.hi; ++b) {
      long double cx, cy;
      Contribution<Keep>(law, xa - x[b], ya - y[b], least, cx, cy,
                         Keep ? keptU + (rowBase + b) : nullptr);
      rowX[b - level.split] = cx;
      rowY[b - level.split] = cy;
      fx[b] -= cx;
      fy[b] -= cy;
    }
  }
  return least;
}

// Adds the kept cross values to the left molecules in [from, to).
void AddCrossRows(TPairScratch& s, std::int32_t from, std::int32_t to) {
  for (const TCrossLevel& level : s.Plan->levels) {
    const std::int32_t first = std::max(from, level.lo);
    const std::int32_t last = std::min(to, level.split);
    const std::int64_t width = level.hi - level.split + 1;
    for (std::int32_t a = first; a < last; ++a) {
      const long double* rowX = s.CrossX + level.offset + (a - level.lo) * width;
      const long double* rowY = s.CrossY + level.offset + (a - level.lo) * width;
      long double fxa = s.FX[a];
      long double fya = s.FY[a];
      for (std::int64_t b = 0; b < width; ++b) {
        fxa += rowX[b];
        fya += rowY[b];
      }
      s.FX[a] = fxa;
      s.FY[a] = fya;
    }
  }
}

template <bool Keep>
void RunForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR,
                  long double* keptU) {
  for (std::int32_t k = 1; k <= n; ++k) {
    s.FX[k] = 0;
    s.FY[k] = 0;
  }
  const long double start = minR ? *minR : 0;
  const TForcePlan& plan = *s.Plan;
  if (PairThreads() < 2 || plan.levels.empty()) {
    const long double least = BlockPass<Keep>(s, n, 1, n, law, start, keptU);
    if (minR) *minR = least;
    return;
  }
  // The least distance is a minimum: the same whichever thread sees a pair.
  long double least[2] = {start, start};
  for (const TCrossLevel& level : plan.levels) {
    auto task = [&](int part) {
      least[part] = part == 0
                        ? BlockPass<Keep>(s, n, level.lo, level.split - 1, law, least[0], keptU)
                        : CrossPass<Keep>(s, n, level, law, least[1], keptU);
    };
    RunOnBothThreads(task);
  }
  least[0] = BlockPass<Keep>(s, n, plan.lastLo, n, law, least[0], keptU);
  auto add = [&](int part) {
    if (part == 0) {
      AddCrossRows(s, 1, plan.addSplit);
    } else {
      AddCrossRows(s, plan.addSplit, plan.lastLo);
    }
  };
  RunOnBothThreads(add);
  if (minR) *minR = std::min(least[0], least[1]);
}

}  // namespace

void ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR) {
  // The potentials go to the older of the two caches, which becomes the latest.
  TPotentialCache& cache = s.Cache[1 - s.LatestCache];
  if (cache.U == nullptr) {
    RunForcePass<false>(s, n, law, minR, nullptr);
    return;
  }
  cache.Filled = false;
  RunForcePass<true>(s, n, law, minR, cache.U);
  // A pass that met an error (its routine is about to report it) keeps
  // nothing: the energy pass must meet the error itself.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) return;
  for (std::int32_t k = 1; k <= n; ++k) {
    cache.X[k] = s.X[k];
    cache.Y[k] = s.Y[k];
  }
  cache.R06 = law.R06;
  cache.R012 = law.R012;
  cache.U0 = law.U0;
  cache.Filled = true;
  s.LatestCache = 1 - s.LatestCache;
}

void AtomForces(long double TAtomRec::*x, long double TAtomRec::*y, long double TAtomRec::*fx,
                long double TAtomRec::*fy, long double* minR) {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    s.X[k] = Atoms[k].*x;
    s.Y[k] = Atoms[k].*y;
  }
  ForcePass(s, n, TPairLaw::Current(), minR);
  for (std::int32_t k = 1; k <= n; ++k) {
    Atoms[k].*fx = s.FX[k];
    Atoms[k].*fy = s.FY[k];
  }
}

}  // namespace DravikCore
