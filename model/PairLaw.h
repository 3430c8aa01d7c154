// Internal to the model: the pair law with its per-pass constants hoisted,
// and the quadratic pair passes shared by the initial configuration, the
// integration schemes and the energy accounting.
//
// Every value here is bit-identical to the single-pair functions
// PairPotential and PairForce: the integer powers follow the operation
// sequence of RaiseToPower (repeated squaring) and the constant powers of r0
// are the same products, only computed once per pass.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/DravikCore.h"

namespace DravikCore {

/// The powers of r0 and the factors of the pair law for the current
/// ConstR0 and ConstU0.
struct TPairLaw {
  long double R06;      ///< RaiseToPower(r0, 6)
  long double R012;     ///< RaiseToPower(r0, 12)
  long double Attract;  ///< r0^6 * -6
  long double Repel;    ///< r0^12 * 12
  long double U0;
  long double MinusU0;

  static TPairLaw Current() {
    TPairLaw law;
    law.R06 = RaiseToPower(ConstR0, 6);
    law.R012 = RaiseToPower(ConstR0, 12);
    law.Attract = law.R06 * -6.0L;
    law.Repel = law.R012 * 12.0L;
    law.U0 = ConstU0;
    law.MinusU0 = -ConstU0;
    return law;
  }

  /// PairForce(r), with r^7 and r^13 by the squaring sequence of RaiseToPower.
  long double Force(long double r) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r7 = (r * r2) * r4;
    const long double r13 = (r * r4) * r8;
    return (Attract / r7 + Repel / r13) * U0;
  }

  /// PairForce(r), and PairPotential(r) into u, from the same powers of r.
  long double ForceAndPotential(long double r, long double& u) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r7 = (r * r2) * r4;
    const long double r13 = (r * r4) * r8;
    u = (R06 / (r2 * r4) - R012 / (r4 * r8)) * MinusU0;
    return (Attract / r7 + Repel / r13) * U0;
  }

  /// PairPotential(r), with r^6 and r^12 by the same sequence.
  long double Potential(long double r) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r6 = r2 * r4;
    const long double r12 = r4 * r8;
    return (R06 / r6 - R012 / r12) * MinusU0;
  }
};

/// The distance of two points as the pair law takes it.
inline long double PairDistance(long double dx, long double dy) {
  return std::sqrt(dx * dx + dy * dy);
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

/// Index of the pair (k, j), k < j, in a triangle of upper rows.
inline std::int64_t UpperIndex(std::int32_t n, std::int32_t k, std::int32_t j) {
  return static_cast<std::int64_t>(k - 1) * n - static_cast<std::int64_t>(k - 1) * k / 2 + (j - k - 1);
}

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

/// Forces of every molecule from every other, each unordered pair evaluated
/// once with equal and opposite contributions, every molecule receiving its
/// contributions in increasing order of the partner's number. Reads
/// scratch X, Y; writes scratch FX, FY. When minR is given, every pair
/// distance is taken into it. The pair potentials met on the way are kept
/// for the next energy pass.
void ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR);

/// The cache of potentials taken at the positions now in scratch X, Y for
/// the most molecules, with Valid[k] telling which; null when none is.
TPotentialCache* MatchPotentialCache(TPairScratch& s, std::int32_t n, const TPairLaw& law);

/// Adds to ep[k], for the molecules k in [from, to), their potentials with
/// the partners below k, one by one in increasing order of the partner,
/// read from u, a triangle of upper rows (pair (j, k), j < k, at
/// UpperIndex(n, j, k)).
void AddLowerFromUpperRows(const long double* u, std::int32_t n, std::int32_t from,
                           std::int32_t to, long double* ep);

/// Steps 1 and 2 of the energy accounting on the current fields of Atoms.
void AccountEnergies();

}  // namespace DravikCore
