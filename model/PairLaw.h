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

#include "DravikCore.h"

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
  long double* Ek = nullptr;       ///< kinetic energy
  long double* V2 = nullptr;       ///< squared speed
  long double* Speed = nullptr;
  /// Where two threads split the energy pass with equal pair counts: the
  /// rows above (partners above k) and the rows below (partners below k).
  std::int32_t UpperSplit = 1;
  std::int32_t LowerSplit = 1;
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
/// distance is taken into it.
void ForcePass(TPairScratch& s, std::int32_t n, const TPairLaw& law, long double* minR);

/// Steps 1 and 2 of the energy accounting on the current fields of Atoms.
void AccountEnergies();

}  // namespace DravikCore
