// Internal to the model: the scratch memory of the quadratic pair passes,
// sized once per run, and the budget that decides which of its tables are
// kept.
//
// Everything a pass needs is reached through one view, TPairScratch; the
// store behind it is private to PairScratch.cpp.
#pragma once

#include <cstdint>

#include "model/DravikCore.h"

namespace DravikCore {

/// Index of the pair (k, j), k < j, in a triangle of upper rows.
inline std::int64_t UpperIndex(std::int32_t n, std::int32_t k, std::int32_t j) {
  return static_cast<std::int64_t>(k - 1) * n - static_cast<std::int64_t>(k - 1) * k / 2 +
         (j - k - 1);
}

/// The pair potentials a force pass met on its way, kept for the energy
/// accounting, which sees the same positions unless the walls moved a
/// molecule. Keyed by the exact positions and the pair law they belong to,
/// so a potential is taken only where it is the one the energy pass would
/// compute.
struct TPotentialCache {
  long double* U = nullptr;  ///< upper rows: pair (k, j > k) at UpperIndex(n, k, j)
  /// Per molecule k: the sum of its row of U, the partners in increasing
  /// order, formed by the force pass while the row was at hand.
  long double* RowSums = nullptr;
  long double* X = nullptr;  ///< the positions of the pass
  long double* Y = nullptr;
  long double R06 = 0, R012 = 0, U0 = 0;
  bool Filled = false;
};

/// Per-molecule arrays (index 1..n) of the pair passes, sized once per run
/// by InitAtoms: positions and forces in separate arrays so the passes run
/// over contiguous memory, and the intermediate values that let several
/// threads share a pass without changing any sum.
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
  std::uint8_t* Bound = nullptr;  ///< per molecule: bound by the last energy pass
  /// Per molecule (x hi, x lo, y hi, y lo): the positions of a force pass
  /// as exact double pairs for the x87 row loops (see ForceKernelX87.h).
  double* Split = nullptr;
  /// What the integration step in progress overwrote (see DiscardStep):
  /// per molecule its six next-step fields and its current force.
  long double* Saved = nullptr;
  long double SavedMinR = 0;
  /// The last force pass's potentials; empty when they would not fit the
  /// memory. The energy pass of a cycle sees the positions of the step
  /// before this cycle's (Euler: of this cycle's own), whose potentials this
  /// cycle's force pass writes over: before it does, the pair sums of the
  /// energy pass are formed from them (see FormPairSumsAhead), so that one
  /// triangle is all a run keeps.
  TPotentialCache Cache;
  std::uint8_t* Valid = nullptr;  ///< per molecule: at its cached position
  /// EpUpper and EpAll as formed ahead, keyed like the cache by the
  /// positions and the pair law they were formed at.
  long double* AheadX = nullptr;
  long double* AheadY = nullptr;
  long double AheadR06 = 0, AheadR012 = 0, AheadU0 = 0;
  bool AheadFilled = false;
};

/// Values kept per molecule for DiscardStep.
inline constexpr int SavedPerMolecule = 8;

/// Which optional tables the scratch holds, from the most to none: the
/// lower triangle of pair potentials (within a fixed budget) and the
/// triangle of kept potentials; the kept potentials alone; neither.
enum class TPairTables { All, Potentials, None };

/// Sizes the scratch arrays for n molecules; called by InitAtoms only, after
/// the memory check, which chooses the tables. Throws EOutOfMemory when an
/// allocation fails.
TPairScratch& SizePairScratch(std::int64_t n, TPairTables tables = TPairTables::All);
/// Bytes SizePairScratch(n, tables) allocates.
long double PairScratchBytes(std::int64_t n, TPairTables tables);
/// The scratch arrays for n molecules, sized anew only when n has changed
/// since InitAtoms (never inside a run).
TPairScratch& PairScratchFor(std::int32_t n);
void ReleasePairScratch();

/// The fewest molecules whose force pass is shared by threads.
inline constexpr std::int32_t MinThreadedMolecules = 96;

}  // namespace DravikCore
