// Internal to the model: the scratch memory of the quadratic pair passes,
// sized once per run, and the budget that decides which of its tables are
// kept.
//
// Everything a pass needs is reached through one view, TPairScratch; the
// store behind it is private to PairScratch.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "model/DravikCore.h"

namespace DravikCore {

/// Index of the pair (k, j), k < j, in a triangle of upper rows.
inline std::int64_t UpperIndex(std::int32_t n, std::int32_t k, std::int32_t j) {
  return static_cast<std::int64_t>(k - 1) * n - static_cast<std::int64_t>(k - 1) * k / 2 + (j - k - 1);
}

/// The pair potentials a force pass met on its way, kept for the energy
/// accounting of the next cycle, which sees the same positions unless the
/// walls moved a molecule. Keyed by the exact positions and the pair law
/// they belong to, so a potential is taken only where it is the one the
/// energy pass would compute.
struct TPotentialCache {
  long double* U = nullptr;  ///< upper rows: pair (k, j > k) at UpperIndex(n, k, j)
  long double* X = nullptr;  ///< the positions of the pass
  long double* Y = nullptr;
  long double R06 = 0, R012 = 0, U0 = 0;
  bool Filled = false;
};

/// One level of the two-thread force pass: the left block [lo, split), the
/// right block [split, hi], and where the left rows' cross values start in
/// the cross tables.
struct TCrossLevel {
  std::int32_t lo, split, hi;
  std::int64_t offset;
};

/// How the force pass is shared by two threads (see ForcePasses.cpp): the
/// levels whose cross values are kept, the final block [lastLo, n], and
/// where the adding of the kept cross rows is split between the threads.
struct TForcePlan {
  std::vector<TCrossLevel> levels;
  std::int32_t lastLo = 1;
  std::int32_t addSplit = 1;
};

/// Per-molecule arrays (index 1..n) of the pair passes, sized once per run
/// by InitAtoms: positions and forces in separate arrays so the passes run
/// over contiguous memory, and the intermediate values that let two threads
/// share a pass without changing any sum.
struct TPairScratch {
  long double* X = nullptr;
  long double* Y = nullptr;
  long double* FX = nullptr;
  long double* FY = nullptr;
  /// Lower triangle of pair potentials, row k holding partners 1..k-1, or
  /// null when it would not fit the memory budget.
  long double* PairU = nullptr;
  long double* EpUpper = nullptr;  ///< potential with the partners above k
  long double* EpAll = nullptr;    ///< potential with all partners
  long double* Ek = nullptr;       ///< kinetic energy
  long double* V2 = nullptr;       ///< squared speed
  long double* Speed = nullptr;
  /// Where two threads split the energy pass with equal pair counts: the
  /// rows above (partners above k) and the rows below (partners below k).
  std::int32_t UpperSplit = 1;
  std::int32_t LowerSplit = 1;
  /// The force pass's share-out, and its kept cross values (x and y), row
  /// after row of each level; empty when the pass runs on one thread.
  const TForcePlan* Plan = nullptr;
  long double* CrossX = nullptr;
  long double* CrossY = nullptr;
  /// The last two force passes' potentials (the energy pass of a cycle sees
  /// the positions of the step before this cycle's, or of this cycle's own
  /// for Euler); empty when they would not fit the memory budget.
  TPotentialCache Cache[2];
  int LatestCache = 0;
  std::uint8_t* Valid = nullptr;  ///< per molecule: at its cached position
};

/// Sizes the scratch arrays for n molecules; called by InitAtoms only.
/// Throws EOutOfMemory when the machine cannot hold them.
TPairScratch& SizePairScratch(std::int64_t n);
/// The scratch arrays for n molecules, sized anew only when n has changed
/// since InitAtoms (never inside a run).
TPairScratch& PairScratchFor(std::int32_t n);
void ReleasePairScratch();
/// Throws EOutOfMemory when bytes more cannot reasonably be held.
void EnsureAffordable(long double bytes);

}  // namespace DravikCore
