// Energy and phase accounting: total kinetic and potential energy, speed
// sums, and the liquid/gas class of every molecule, once per cycle.
#include "DravikCore.h"
#include "PairLaw.h"

namespace DravikCore {

namespace {

// Offset of row k (partners 1..k-1) in the lower triangle of pair values.
inline std::int64_t RowOffset(std::int32_t k) {
  return static_cast<std::int64_t>(k - 1) * (k - 2) / 2;
}

}  // namespace

void AccountEnergies() {
  const std::int32_t n = ConstN;
  const long double m = ConstM;
  const TPairLaw law = TPairLaw::Current();
  TPairScratch& s = PairScratchFor(n);
  long double* const x = s.X;
  long double* const y = s.Y;
  long double* const pairU = s.PairU;
  for (std::int32_t k = 1; k <= n; ++k) {
    x[k] = Atoms[k].X;
    y[k] = Atoms[k].Y;
  }

  long double fullEk = 0, fullEp = 0, phase1Ek = 0, phase2Ek = 0;
  long double speedSum = 0, speedSquareSum = 0;
  std::int32_t phase1Count = 0, phase2Count = 0;

  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    const long double v2 = a.VX * a.VX + a.VY * a.VY;
    speedSum += std::sqrt(v2);
    speedSquareSum += v2;
    const long double ek = v2 * m / 2;

    // Partners above k: each pair enters the total once, at its lower end.
    long double ep = 0;
    const long double xk = x[k];
    const long double yk = y[k];
    for (std::int32_t j = k + 1; j <= n; ++j) {
      const long double u = law.Potential(PairDistance(xk - x[j], yk - y[j]));
      ep += u;
      // Kept for molecule j, which adds its lower partners after its upper ones.
      if (pairU) pairU[RowOffset(j) + (k - 1)] = u;
    }
    fullEk += ek;
    fullEp += ep;

    // Partners below k complete the molecule's own potential energy.
    if (pairU) {
      const long double* row = pairU + RowOffset(k);
      for (std::int32_t j = 1; j < k; ++j) ep += row[j - 1];
    } else {
      for (std::int32_t j = 1; j < k; ++j)
        ep += law.Potential(PairDistance(xk - x[j], yk - y[j]));
    }

    if (ek < -ep) {
      a.FreeSteps = 0;
    } else if (a.FreeSteps < std::numeric_limits<std::int32_t>::max()) {
      ++a.FreeSteps;
    }
    if (IsGas(a)) {
      ++phase2Count;
      phase2Ek += ek;
    } else {
      ++phase1Count;
      phase1Ek += ek;
    }
  }

  CurrentFullEk = fullEk;
  CurrentFullEp = fullEp;
  CurrentPhase1Ek = phase1Ek;
  CurrentPhase2Ek = phase2Ek;
  CurrentSpeedSum = speedSum;
  CurrentSpeedSquareSum = speedSquareSum;
  CurrentPhase1Count = phase1Count;
  CurrentPhase2Count = phase2Count;
}

void CountEnergies() {
  ClearFloatFlags();
  AccountEnergies();
  EpWindowSum += CurrentFullEp;
  if (CurrentCycles % WindowCycles == 0) {
    EpWindowTotal = EpWindowSum;
    EpWindowSum = 0;
  }
  CheckFloatFlags();
}

}  // namespace DravikCore
