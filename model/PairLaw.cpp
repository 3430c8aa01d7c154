#include "model/PairLaw.h"

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <new>
#include <vector>

#include "model/PairWorkers.h"

using DravikBase::EOutOfMemory;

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

// Pair tables are kept only within this size; beyond it the energy pass
// evaluates the lower partners again and the force pass runs on one thread.
constexpr long double kPairTableBudget = 512.0L * 1024 * 1024;
// Below this many molecules a block is not worth splitting over two threads.
constexpr std::int32_t kMinSplitBlock = 96;

// How the force pass is shared by two threads without changing any sum.
//
// Molecules lo..hi are split into a left block [lo, split) and a right block
// [split, hi]. While one thread runs the ordinary pass inside the left block,
// the other evaluates every cross pair (a left, b right) with a in the outer
// loop, so each right molecule receives its left partners in increasing
// order; it keeps the cross values, which each left molecule adds after its
// own block, again in increasing order. The right block is then split the
// same way, until it is small enough to finish on one thread. A left block of
// two thirds of the range would give the threads equal pair counts; a cross
// pair costs more (its values are stored and added again), so the left
// block takes seven tenths.
struct TCrossLevel {
  std::int32_t lo, split, hi;
  std::int64_t offset;  // of row lo in the cross tables
};

struct TForcePlan {
  std::vector<TCrossLevel> levels;
  std::int32_t lastLo = 1;    // the final block [lastLo, n]
  std::int32_t addSplit = 1;  // cross rows [1, addSplit) to thread 0, the rest to 1
};

struct TScratchStore {
  std::vector<long double> x, y, fx, fy, pairU, epUpper, epAll, ek, v2, speed;
  std::vector<long double> crossX, crossY;
  std::vector<long double> cacheU[2], cacheX[2], cacheY[2];
  std::vector<std::uint8_t> valid;
  TForcePlan plan;
  TPairScratch view;
};

TScratchStore gScratch;

long double PhysicalMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 4.0L * 1024 * 1024 * 1024;
  return static_cast<long double>(pages) * static_cast<long double>(pageSize);
}

TForcePlan PlanForcePass(std::int32_t n, std::int64_t& crossPairs) {
  TForcePlan plan;
  crossPairs = 0;
  std::int32_t lo = 1;
  while (n - lo + 1 >= kMinSplitBlock) {
    const std::int64_t size = n - lo + 1;
    const auto left = static_cast<std::int32_t>((7 * size + 5) / 10);
    plan.levels.push_back({lo, lo + left, n, crossPairs});
    crossPairs += static_cast<std::int64_t>(left) * (size - left);
    lo += left;
  }
  plan.lastLo = lo;
  // Split the cross rows so both threads add about the same number of values.
  std::int64_t done = 0;
  plan.addSplit = lo;
  for (const TCrossLevel& level : plan.levels) {
    const std::int64_t width = level.hi - level.split + 1;
    for (std::int32_t a = level.lo; a < level.split; ++a) {
      if (2 * done >= crossPairs) {
        plan.addSplit = a;
        return plan;
      }
      done += width;
    }
  }
  return plan;
}

// Row where the pairs (k, j > k) of the rows before it reach half of all.
std::int32_t HalfOfUpperRows(std::int32_t n) {
  const long double half = static_cast<long double>(n) * (n - 1) / 4;
  long double sum = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (sum >= half) return k;
    sum += n - k;
  }
  return n + 1;
}

// Row where the pairs (k, j < k) of the rows before it reach half of all.
std::int32_t HalfOfLowerRows(std::int32_t n) {
  const long double half = static_cast<long double>(n) * (n - 1) / 4;
  long double sum = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (sum >= half) return k;
    sum += k - 1;
  }
  return n + 1;
}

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
    long double* const rowX = gScratch.crossX.data() + level.offset + (a - level.lo) * width;
    long double* const rowY = gScratch.crossY.data() + level.offset + (a - level.lo) * width;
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
  for (const TCrossLevel& level : gScratch.plan.levels) {
    const std::int32_t first = std::max(from, level.lo);
    const std::int32_t last = std::min(to, level.split);
    const std::int64_t width = level.hi - level.split + 1;
    for (std::int32_t a = first; a < last; ++a) {
      const long double* rowX = gScratch.crossX.data() + level.offset + (a - level.lo) * width;
      const long double* rowY = gScratch.crossY.data() + level.offset + (a - level.lo) * width;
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
  std::int64_t crossPairs = 0;
  TForcePlan plan = keepPairs ? PlanForcePass(static_cast<std::int32_t>(n), crossPairs) : TForcePlan{};
  if (!keepPairs) plan.lastLo = 1;
  // The potential caches hold two more triangles; they come last in line.
  const bool keepPotentials = 3 * pairs * sizeof(long double) <= kPairTableBudget;
  EnsureAffordable(13 * count * sizeof(long double) +
                   (keepPairs ? (pairs + 2.0L * crossPairs) * sizeof(long double) : 0) +
                   (keepPotentials ? 2 * pairs * sizeof(long double) : 0));
  try {
    const auto size = static_cast<std::size_t>(n + 1);
    for (auto* v : {&gScratch.x, &gScratch.y, &gScratch.fx, &gScratch.fy, &gScratch.epUpper,
                    &gScratch.epAll, &gScratch.ek, &gScratch.v2, &gScratch.speed})
      v->assign(size, 0);
    gScratch.pairU.assign(keepPairs ? static_cast<std::size_t>(pairs) : 0, 0);
    gScratch.crossX.assign(static_cast<std::size_t>(crossPairs), 0);
    gScratch.crossY.assign(static_cast<std::size_t>(crossPairs), 0);
    for (int c = 0; c < 2; ++c) {
      gScratch.cacheU[c].assign(keepPotentials ? static_cast<std::size_t>(pairs) : 0, 0);
      gScratch.cacheX[c].assign(size, 0);
      gScratch.cacheY[c].assign(size, 0);
    }
    gScratch.valid.assign(size, 0);
  } catch (const std::bad_alloc&) {
    ReleasePairScratch();
    throw EOutOfMemory();
  }
  gScratch.plan = std::move(plan);
  TPairScratch& v = gScratch.view;
  v.X = gScratch.x.data();
  v.Y = gScratch.y.data();
  v.FX = gScratch.fx.data();
  v.FY = gScratch.fy.data();
  v.PairU = keepPairs ? gScratch.pairU.data() : nullptr;
  v.EpUpper = gScratch.epUpper.data();
  v.EpAll = gScratch.epAll.data();
  v.Ek = gScratch.ek.data();
  v.V2 = gScratch.v2.data();
  v.Speed = gScratch.speed.data();
  v.UpperSplit = HalfOfUpperRows(static_cast<std::int32_t>(n));
  v.LowerSplit = HalfOfLowerRows(static_cast<std::int32_t>(n));
  for (int c = 0; c < 2; ++c) {
    v.Cache[c] = {};
    v.Cache[c].U = keepPotentials ? gScratch.cacheU[c].data() : nullptr;
    v.Cache[c].X = gScratch.cacheX[c].data();
    v.Cache[c].Y = gScratch.cacheY[c].data();
  }
  v.LatestCache = 0;
  v.Valid = gScratch.valid.data();
  return v;
}

TPairScratch& PairScratchFor(std::int32_t n) {
  if (gScratch.x.size() == static_cast<std::size_t>(n) + 1) return gScratch.view;
  return SizePairScratch(n);
}

void ReleasePairScratch() { gScratch = TScratchStore{}; }

namespace {

template <bool Keep>
void RunForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR,
                  long double* keptU) {
  for (std::int32_t k = 1; k <= n; ++k) {
    s.FX[k] = 0;
    s.FY[k] = 0;
  }
  const long double start = minR ? *minR : 0;
  const TForcePlan& plan = gScratch.plan;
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

TPotentialCache* MatchPotentialCache(TPairScratch& s, std::int32_t n, const TPairLaw& law) {
  // Bitwise equality of positions: equal values give equal distances (a
  // signed zero only changes signs that are squared away).
  const auto matches = [&](const TPotentialCache& cache) {
    std::int32_t count = 0;
    if (!cache.Filled || cache.U == nullptr || !(cache.R06 == law.R06) ||
        !(cache.R012 == law.R012) || !(cache.U0 == law.U0)) {
      return count;
    }
    for (std::int32_t k = 1; k <= n; ++k) count += cache.X[k] == s.X[k] && cache.Y[k] == s.Y[k];
    return count;
  };
  TPotentialCache& latest = s.Cache[s.LatestCache];
  TPotentialCache& older = s.Cache[1 - s.LatestCache];
  const std::int32_t latestCount = matches(latest);
  const std::int32_t olderCount = latestCount == n ? 0 : matches(older);
  TPotentialCache* chosen = latestCount >= olderCount ? &latest : &older;
  if (std::max(latestCount, olderCount) == 0) return nullptr;
  for (std::int32_t k = 1; k <= n; ++k)
    s.Valid[k] = chosen->X[k] == s.X[k] && chosen->Y[k] == s.Y[k];
  return chosen;
}

}  // namespace DravikCore
