// The scratch memory of the pair passes: one store, sized once per run, and
// the view through which the passes reach it.
#include "model/PairScratch.h"

#include <unistd.h>

#include <new>

using DravikBase::EOutOfMemory;

namespace DravikCore {

namespace {

// Pair tables are kept only within this size; beyond it the energy pass
// evaluates the lower partners again and the force pass runs on one thread.
constexpr long double kPairTableBudget = 512.0L * 1024 * 1024;
// Below this many molecules a block is not worth splitting over two threads.
constexpr std::int32_t kMinSplitBlock = 96;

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

// The levels of the two-thread force pass (see ForcePasses.cpp). A left
// block of two thirds of the range would give the threads equal pair
// counts; a cross pair costs more (its values are stored and added again),
// so the left block takes seven tenths.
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
  v.Plan = &gScratch.plan;
  v.CrossX = gScratch.crossX.data();
  v.CrossY = gScratch.crossY.data();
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

}  // namespace DravikCore
