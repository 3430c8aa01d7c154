// The force passes: every pair once, on one thread or shared by several
// without changing any sum.
//
// How threads share a pass. A molecule's force is one running sum over its
// partners in increasing order: first the partners below it (it receives
// their contributions as the column side of their pairs), then those above
// it (the row side of its own pairs). The molecules are taken in strips of
// consecutive rows, one strip after the other. For a strip [lo, hi):
// - the pairs inside it are the ordinary pass of one thread, the block pass;
// - the pairs (a in the strip, b >= hi) form a rectangle whose columns are
//   shared by all threads: each b is one thread's, and receives the strip's
//   molecules a in increasing order, right after those of the strips before;
// - the row sides of the rectangle's pairs are kept, and in the next phase
//   each molecule a of the strip adds its kept values in increasing b, right
//   after its block pass.
// So every sum takes the partners in the one order a single thread takes
// them, and the result is the same bit for bit for every thread count. The
// kept rows of one strip are added while the next strip is computed (two
// buffers), so a pass has one hand-over between threads per strip; the
// strips shrink geometrically (see PlanStrip), so there are few. Each
// thread evaluates about the same number of pairs.
#include "model/ForcePasses.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "model/EnergyAccounting.h"
#include "model/PairWorkers.h"
#ifdef DRAVIK_X87_KERNEL
#include "model/ForceKernelX87.h"
#endif

namespace DravikCore {

namespace {

TRowLoop gRowLoop = X87RowLoopBuilt() ? TRowLoop::X87 : TRowLoop::Portable;

#ifdef DRAVIK_X87_KERNEL
// The law constants and every position of a pass split into exact double
// pairs for the x87 row loops; false when one of them has no exact split,
// or the least distance so far is a NaN, and the pass then takes the
// portable loops.
bool PrepareX87(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double least,
                TX87Row& row) {
  if (std::isnan(least)) return false;
  const long double constants[6] = {law.R06, law.Attract, law.Repel, law.R012, law.MinusU0, law.U0};
  for (int c = 0; c < 6; ++c)
    if (!SplitExactly(constants[c], row.Law[2 * c], row.Law[2 * c + 1])) return false;
  double* const split = s.Split;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (!SplitExactly(s.X[k], split[4 * k], split[4 * k + 1]) ||
        !SplitExactly(s.Y[k], split[4 * k + 2], split[4 * k + 3]))
      return false;
  }
  return true;
}

// Sets the row molecule k of the x87 row loops.
void SetX87Row(TX87Row& row, const double* split, std::int32_t k) {
  for (int c = 0; c < 4; ++c) row.Row[c] = split[4 * k + c];
}
#endif

// What every piece of one pass works on: the scratch's positions and forces,
// the molecule count, the pair law, and where the pair potentials and their
// row sums are kept (null when they are not). Each piece takes these into locals first, so
// that its loops are the same code as with the values passed one by one.
struct TPassContext {
  TPairScratch& s;
  std::int32_t n;
  const TPairLaw& law;
  long double* keptU;
  long double* rowSums;
  // The split law of the x87 row loops, or null for the portable loops.
  const void* x87 = nullptr;
};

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
// Returns early, leaving the block unfinished, at a stop request.
//
// With Keep, a block that reaches the last molecule completes its rows of
// kept potentials, and sums them four at a time while they are still in
// the cache, for the next energy pass.
template <bool Keep>
long double BlockPass(const TPassContext& pass, std::int32_t lo, std::int32_t hi,
                      long double least) {
  TPairScratch& s = pass.s;
  const std::int32_t n = pass.n;
  const TPairLaw& law = pass.law;
  long double* const keptU = pass.keptU;
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  const bool sumRows = Keep && hi == n;
  std::int32_t unsummed = lo;  // the first row not yet summed
  const auto sumDone = [&](std::int32_t done) {
    if (sumRows && done - unsummed >= 4) {
      SumUpperRows(keptU, n, unsummed, done, pass.rowSums);
      unsummed = done;
    }
  };
  for (std::int32_t k = lo; k < hi; sumDone(++k)) {
    if (StopRequested()) break;
    const long double xk = x[k];
    const long double yk = y[k];
    // Contributions from partners below k are already in fx[k], in order.
    long double fxk = fx[k];
    long double fyk = fy[k];
    const std::int64_t rowBase = UpperIndex(n, k, k + 1) - (k + 1);  // + j: the pair (k, j)
#ifdef DRAVIK_X87_KERNEL
    if (Keep && pass.x87 != nullptr) {
      if (k + 1 > hi) continue;
      TX87Row row = *static_cast<const TX87Row*>(pass.x87);
      row.Least = least;
      row.Bound = DoubleBoundAbove(least);
      SetX87Row(row, s.Split, k);
      row.SumX = fxk;
      row.SumY = fyk;
      X87BlockRow(row, s.Split, fx, fy, keptU + rowBase, k + 1, hi + 1);
      least = row.Least;
      fx[k] = row.SumX;
      fy[k] = row.SumY;
      continue;
    }
#endif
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
  // The rest, with the last molecule's row, which has no pairs.
  if (sumRows && !StopRequested()) SumUpperRows(keptU, n, unsummed, hi + 1, pass.rowSums);
  return least;
}

// One strip of rows and the share-out of its rectangle's columns.
struct TStrip {
  std::int32_t lo = 1, hi = 1;                    // rows [lo, hi)
  std::int32_t width = 0;                         // columns [hi, n]
  std::int32_t columns[MaxPairThreads + 1] = {};  // part t: [hi + columns[t], hi + columns[t + 1])
};

// The strip that starts at row lo. Its block pass is one thread's work, so
// it takes 2/(parts + 1) of the remaining rows, which makes the block as
// many pairs as each other thread's share of the rectangle; the strips thus
// shrink geometrically, down to a last one of fewer than
// MinThreadedMolecules rows that is only a block pass. A rectangle is kept
// within capacity values, which for a large count makes the strips
// lower: the part that runs the block pass then takes columns too.
TStrip PlanStrip(std::int32_t n, std::int32_t lo, int parts, std::int64_t capacity) {
  TStrip strip;
  strip.lo = lo;
  const std::int64_t remaining = n - lo + 1;
  std::int64_t height = remaining;
  if (remaining >= MinThreadedMolecules) {
    height = (2 * remaining + parts) / (parts + 1);
    if (height * (remaining - height) > capacity)
      height = std::max<std::int64_t>(1, capacity / remaining);
  }
  strip.hi = static_cast<std::int32_t>(lo + height);
  strip.width = n - strip.hi + 1;
  const std::int64_t rows = height;
  const std::int64_t block = rows * (rows - 1) / 2;
  const std::int64_t total = block + rows * strip.width;
  // Part 0 runs the block pass and takes columns up to an equal share.
  std::int64_t first = (total / parts - block + rows / 2) / rows;
  first = std::clamp<std::int64_t>(first, 0, strip.width);
  strip.columns[0] = 0;
  for (int t = 1; t <= parts; ++t) {
    strip.columns[t] = static_cast<std::int32_t>(
        first + (strip.width - first) * static_cast<std::int64_t>(t - 1) / (parts - 1));
  }
  return strip;
}

// The rectangle's columns [from, to) for the strip's rows: each column's
// molecule receives the rows in order; the row sides are kept in the
// strip's buffer, row after row of the strip's width.
template <bool Keep>
long double RectanglePass(const TPassContext& pass, const TStrip& strip, std::int32_t from,
                          std::int32_t to, long double* keptX, long double* keptY,
                          long double least) {
  TPairScratch& s = pass.s;
  const std::int32_t n = pass.n;
  const TPairLaw& law = pass.law;
  long double* const keptU = pass.keptU;
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const fx = s.FX;
  long double* const fy = s.FY;
  for (std::int32_t a = strip.lo; a < strip.hi; ++a) {
    if (StopRequested()) break;
    const long double xa = x[a];
    const long double ya = y[a];
    long double* const rowX = keptX + static_cast<std::int64_t>(a - strip.lo) * strip.width;
    long double* const rowY = keptY + static_cast<std::int64_t>(a - strip.lo) * strip.width;
    const std::int64_t rowBase = UpperIndex(n, a, a + 1) - (a + 1);  // + b: the pair (a, b)
#ifdef DRAVIK_X87_KERNEL
    if (Keep && pass.x87 != nullptr) {
      if (from >= to) continue;
      TX87Row row = *static_cast<const TX87Row*>(pass.x87);
      row.Least = least;
      row.Bound = DoubleBoundAbove(least);
      SetX87Row(row, s.Split, a);
      X87RectangleRow(row, s.Split, fx, fy, keptU + rowBase, rowX - strip.hi, rowY - strip.hi, from,
                      to);
      least = row.Least;
      continue;
    }
#endif
    for (std::int32_t b = from; b < to; ++b) {
      long double cx, cy;
      Contribution<Keep>(law, xa - x[b], ya - y[b], least, cx, cy,
                         Keep ? keptU + (rowBase + b) : nullptr);
      rowX[b - strip.hi] = cx;
      rowY[b - strip.hi] = cy;
      fx[b] -= cx;
      fy[b] -= cy;
    }
  }
  return least;
}

// Adds the kept row sides of the strip to its molecules [from, to), and
// sums their rows of kept potentials, which are now complete.
void AddKeptRows(const TPassContext& pass, const TStrip& strip, std::int32_t from, std::int32_t to,
                 const long double* keptX, const long double* keptY) {
  TPairScratch& s = pass.s;
  if (pass.rowSums != nullptr) SumUpperRows(pass.keptU, pass.n, from, to, pass.rowSums);
  for (std::int32_t a = from; a < to; ++a) {
    if (StopRequested()) break;
    const long double* rowX = keptX + static_cast<std::int64_t>(a - strip.lo) * strip.width;
    const long double* rowY = keptY + static_cast<std::int64_t>(a - strip.lo) * strip.width;
    long double fxa = s.FX[a];
    long double fya = s.FY[a];
    for (std::int32_t b = 0; b < strip.width; ++b) {
      fxa += rowX[b];
      fya += rowY[b];
    }
    s.FX[a] = fxa;
    s.FY[a] = fya;
  }
}

int PassThreads(const TPairScratch& s, std::int32_t n) {
  if (s.StripX == nullptr || n < MinThreadedMolecules) return 1;
  return std::min(PairThreads(), MaxPairThreads);
}

// Returns false when the pass stopped at a stop request.
template <bool Keep>
bool RunForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR,
                  long double* keptU, long double* rowSums) {
  for (std::int32_t k = 1; k <= n; ++k) {
    s.FX[k] = 0;
    s.FY[k] = 0;
  }
  const long double start = minR ? *minR : 0;
  TPassContext pass{s, n, law, keptU, rowSums};
#ifdef DRAVIK_X87_KERNEL
  TX87Row x87{};
  if (Keep && gRowLoop == TRowLoop::X87 && s.Split != nullptr && PrepareX87(s, n, law, start, x87))
    pass.x87 = &x87;
#endif
  const int parts = PassThreads(s, n);
  if (parts < 2) {
    const long double least = BlockPass<Keep>(pass, 1, n, start);
    if (StopRequested()) return false;
    if (minR) *minR = least;
    return true;
  }
  // The least distance is a minimum: the same whichever thread sees a pair.
  long double least[MaxPairThreads];
  std::fill(least, least + parts, start);
  const std::int64_t buffer = s.StripCapacity;
  // The last strip, of fewer than MinThreadedMolecules rows, reaches the
  // last column: it is a block pass alone, and leaves no rows to add.
  TStrip previous, current;
  bool hasPrevious = false;
  for (std::int32_t lo = 1, phase = 0; lo <= n; lo = current.hi, ++phase) {
    current = PlanStrip(n, lo, parts, buffer);
    long double* const keptX = s.StripX + (phase % 2) * buffer;
    long double* const keptY = s.StripY + (phase % 2) * buffer;
    const long double* const previousX = s.StripX + ((phase + 1) % 2) * buffer;
    const long double* const previousY = s.StripY + ((phase + 1) % 2) * buffer;
    auto task = [&](int part) {
      if (hasPrevious) {
        const std::int64_t rows = previous.hi - previous.lo;
        AddKeptRows(pass, previous, previous.lo + static_cast<std::int32_t>(rows * part / parts),
                    previous.lo + static_cast<std::int32_t>(rows * (part + 1) / parts), previousX,
                    previousY);
      }
      if (part == 0) least[0] = BlockPass<Keep>(pass, current.lo, current.hi - 1, least[0]);
      least[part] =
          RectanglePass<Keep>(pass, current, current.hi + current.columns[part],
                              current.hi + current.columns[part + 1], keptX, keptY, least[part]);
    };
    RunOnThreads(parts, task);
    if (StopRequested()) return false;
    previous = current;
    hasPrevious = true;
  }
  if (minR) *minR = *std::min_element(least, least + parts);
  return true;
}

}  // namespace

bool X87RowLoopBuilt() {
#ifdef DRAVIK_X87_KERNEL
  return true;
#else
  return false;
#endif
}

TRowLoop RowLoop() { return gRowLoop; }

void SetRowLoop(TRowLoop loop) { gRowLoop = X87RowLoopBuilt() ? loop : TRowLoop::Portable; }

std::vector<std::int64_t> ForcePassShares(std::int32_t n, int threads, std::int64_t capacity) {
  const int parts = std::clamp(threads, 1, MaxPairThreads);
  std::vector<std::int64_t> shares(static_cast<std::size_t>(parts), 0);
  if (parts == 1 || n < MinThreadedMolecules) {
    shares[0] = static_cast<std::int64_t>(n) * (n - 1) / 2;
    return shares;
  }
  for (std::int32_t lo = 1; lo <= n;) {
    const TStrip strip = PlanStrip(n, lo, parts, capacity);
    lo = strip.hi;
    const std::int64_t rows = strip.hi - strip.lo;
    shares[0] += rows * (rows - 1) / 2;
    for (int t = 0; t < parts; ++t) shares[t] += rows * (strip.columns[t + 1] - strip.columns[t]);
  }
  return shares;
}

bool ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR) {
  // The potentials go to the older of the two caches, which becomes the latest.
  TPotentialCache& cache = s.Cache[1 - s.LatestCache];
  if (cache.U == nullptr) return RunForcePass<false>(s, n, law, minR, nullptr, nullptr);
  cache.Filled = false;
  if (!RunForcePass<true>(s, n, law, minR, cache.U, cache.RowSums)) return false;
  // A pass that met an error (its routine is about to report it) keeps
  // nothing: the energy pass must meet the error itself.
  if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) return true;
  for (std::int32_t k = 1; k <= n; ++k) {
    cache.X[k] = s.X[k];
    cache.Y[k] = s.Y[k];
  }
  cache.R06 = law.R06;
  cache.R012 = law.R012;
  cache.U0 = law.U0;
  cache.Filled = true;
  s.LatestCache = 1 - s.LatestCache;
  return true;
}

void AtomForces(long double TAtomRec::*x, long double TAtomRec::*y, long double TAtomRec::*fx,
                long double TAtomRec::*fy, long double* minR) {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    s.X[k] = Atoms[k].*x;
    s.Y[k] = Atoms[k].*y;
  }
  long double least = minR ? *minR : 0;
  if (!ForcePass(s, n, TPairLaw::Current(), minR ? &least : nullptr)) throw EStopped();
  if (minR) *minR = least;
  for (std::int32_t k = 1; k <= n; ++k) {
    Atoms[k].*fx = s.FX[k];
    Atoms[k].*fy = s.FY[k];
  }
}

}  // namespace DravikCore
