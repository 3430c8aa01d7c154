/*
 * Steps and measures the molecules Atoms[1] to Atoms[ConstN] one pair at a time. The steps write
 * the Next fields and leave current positions and velocities alone, so CountEnergies, which
 * ModelCycle calls before CommitStep, measures the state the step began from.
 */
#include "reference/ReferenceModel.h"

#include <cmath>

#include "model/DravikCore.h"

using namespace DravikCore;

namespace DravikReference {

namespace {

long double Distance(const TAtomRec& k, const TAtomRec& j, bool next) {
  const long double dx = next ? j.NextX - k.NextX : j.X - k.X;
  const long double dy = next ? j.NextY - k.NextY : j.Y - k.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// Sum of the contributions of every other molecule to k, partners in
// increasing number, each evaluated from k's side.
void SumForces(std::int32_t k, bool next, bool trackMinR, long double& fx, long double& fy) {
  fx = 0;
  fy = 0;
  const TAtomRec& a = Atoms[k];
  for (std::int32_t j = 1; j <= ConstN; ++j) {
    if (j == k) continue;
    const TAtomRec& b = Atoms[j];
    const long double r = Distance(a, b, next);
    if (trackMinR && r < CurrentMinR) CurrentMinR = r;
    const long double f = PairForce(r);
    // A positive f pushes k away from j: with k at 0 and j at 2, the factor is (0 - 2) / 2 = -1.
    fx += f * (next ? a.NextX - b.NextX : a.X - b.X) / r;
    fy += f * (next ? a.NextY - b.NextY : a.Y - b.Y) / r;
  }
}

// Needs FX and FY to hold the forces at the current positions already. With X 1, VX 2, FX 4, mass
// 2 and dt 0.5, NextX is 1 + 1 + 0.25 = 2.25.
void Positions() {
  const long double dt = CurrentDeltaTime;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextX = a.X + a.VX * dt + a.FX * (dt * dt) / (2 * ConstM);
    a.NextY = a.Y + a.VY * dt + a.FY * (dt * dt) / (2 * ConstM);
  }
}

}  // namespace

void StepVerlet() {
  const long double dt = CurrentDeltaTime;
  Positions();
  // Stays at this value when there are fewer than two molecules, as no pair lowers it.
  CurrentMinR = 2147483647.0L;
  for (std::int32_t k = 1; k <= ConstN; ++k) Atoms[k].NextFX = Atoms[k].NextFY = 0;
  // Each pair is evaluated once, yet every sum takes its partners in increasing number, as in
  // SumForces: molecule 3 of 4 gets 1, 2, then 4. Another order could change the rounding.
  for (std::int32_t k = 1; k <= ConstN - 1; ++k) {
    for (std::int32_t j = k + 1; j <= ConstN; ++j) {
      TAtomRec& a = Atoms[k];
      TAtomRec& b = Atoms[j];
      const long double r = Distance(a, b, true);
      if (r < CurrentMinR) CurrentMinR = r;
      const long double f = PairForce(r);
      const long double cx = f * (a.NextX - b.NextX) / r;
      const long double cy = f * (a.NextY - b.NextY) / r;
      a.NextFX += cx;
      a.NextFY += cy;
      b.NextFX -= cx;
      b.NextFY -= cy;
    }
  }
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextVX = a.VX + (a.FX / ConstM + a.NextFX / ConstM) * dt / 2;
    a.NextVY = a.VY + (a.FY / ConstM + a.NextFY / ConstM) * dt / 2;
  }
}

void StepRungeKutta() {
  const long double dt = CurrentDeltaTime;
  Positions();
  CurrentMinR = 2147483647.0L;
  for (std::int32_t k = 1; k <= ConstN; ++k)
    SumForces(k, true, true, Atoms[k].NextFX, Atoms[k].NextFY);
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    TAtomRec& a = Atoms[k];
    // Algebraically the velocity of StepVerlet, but the operations are ordered differently and may
    // round differently, so the two are not interchangeable bit for bit.
    a.NextVX = a.VX + a.FX * dt / ConstM + (a.NextFX - a.FX) * dt / (2 * ConstM);
    a.NextVY = a.VY + a.FY * dt / ConstM + (a.NextFY - a.FY) * dt / (2 * ConstM);
  }
}

void StepEuler() {
  const long double dt = CurrentDeltaTime;
  CurrentMinR = 2147483647.0L;
  // Forces are taken at the current positions and overwrite FX and FY; NextFX and NextFY are not
  // touched.
  for (std::int32_t k = 1; k <= ConstN; ++k) SumForces(k, false, true, Atoms[k].FX, Atoms[k].FY);
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    Atoms[k].NextVX = Atoms[k].VX + Atoms[k].FX * dt / ConstM;
    Atoms[k].NextVY = Atoms[k].VY + Atoms[k].FY * dt / ConstM;
  }
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    // Uses the new velocity, not the old one, so the velocity loop must come first.
    Atoms[k].NextX = Atoms[k].X + Atoms[k].NextVX * dt;
    Atoms[k].NextY = Atoms[k].Y + Atoms[k].NextVY * dt;
  }
}

void InitialForces() {
  for (std::int32_t k = 1; k <= ConstN; ++k) SumForces(k, false, false, Atoms[k].FX, Atoms[k].FY);
}

void CountEnergies() {
  CurrentFullEk = CurrentFullEp = CurrentPhase1Ek = CurrentPhase2Ek = 0;
  CurrentSpeedSum = CurrentSpeedSquareSum = 0;
  CurrentPhase1Count = CurrentPhase2Count = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    TAtomRec& a = Atoms[k];
    const long double v2 = a.VX * a.VX + a.VY * a.VY;
    CurrentSpeedSum += std::sqrt(v2);
    CurrentSpeedSquareSum += v2;
    const long double ek = v2 * ConstM / 2;
    long double ep = 0;
    for (std::int32_t j = k + 1; j <= ConstN; ++j)
      ep += PairPotential(Distance(a, Atoms[j], false));
    CurrentFullEk += ek;
    CurrentFullEp += ep;
    // Added only after CurrentFullEp has taken the pairs with j > k, so the total counts each pair
    // once while ep becomes the molecule's energy with all its partners.
    for (std::int32_t j = 1; j <= k - 1; ++j) ep += PairPotential(Distance(a, Atoms[j], false));
    bool gas;
    // A molecule counts as gas from its 101st consecutive free count; one bound count restarts it
    // at 0. Equality is free.
    if (ek < -ep) {
      a.FreeSteps = 0;
      gas = false;
    } else {
      a.FreeSteps = a.FreeSteps + 1;
      gas = a.FreeSteps > 100;
    }
    if (gas) {
      CurrentPhase2Count += 1;
      CurrentPhase2Ek += ek;
    } else {
      CurrentPhase1Count += 1;
      CurrentPhase1Ek += ek;
    }
  }
  EpWindowSum += CurrentFullEp;
  // Counting from cycle 1, the total is replaced at cycles 600, 1200 and so on, and holds a sum,
  // not a mean.
  if (CurrentCycles % 600 == 0) {
    EpWindowTotal = EpWindowSum;
    EpWindowSum = 0;
  }
}

}  // namespace DravikReference
