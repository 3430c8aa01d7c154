// The three integration schemes and the commit of a step.
//
// A scheme writes the next-step fields from the current ones and leaves the
// current fields alone (Euler excepted: it rewrites the current forces), so
// the energy accounting later in the cycle still sees the start of the step.
// Each scheme first keeps what it is about to overwrite, so that a cycle
// stopped after its step can put it back (DiscardStep).
#include "model/DravikCore.h"
#include "model/ForcePasses.h"
#include "model/Lid.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;

namespace DravikCore {

namespace {

// Keeps the fields a scheme writes and CurrentMinR, for DiscardStep.
void KeepStepStart(std::int32_t n) {
  TPairScratch& s = PairScratchFor(n);
  long double* saved = s.Saved;
  for (std::int32_t k = 1; k <= n; ++k, saved += SavedPerMolecule) {
    const TAtomRec& a = Atoms[k];
    saved[0] = a.NextX;
    saved[1] = a.NextY;
    saved[2] = a.NextVX;
    saved[3] = a.NextVY;
    saved[4] = a.NextFX;
    saved[5] = a.NextFY;
    saved[6] = a.FX;
    saved[7] = a.FY;
  }
  s.SavedMinR = CurrentMinR;
}

// NextX := X + VX dt + FX dt^2 / (2M), likewise for y.
void PredictPositions(std::int32_t n, long double dt) {
  const long double dt2 = dt * dt;
  const long double twoM = 2 * ConstM;
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextX = a.X + a.VX * dt + a.FX * dt2 / twoM;
    a.NextY = a.Y + a.VY * dt + a.FY * dt2 / twoM;
  }
}

// Forces at the next positions into NextFX, NextFY; every pair distance is
// taken into CurrentMinR.
void NextForces() {
  CurrentMinR = NoPairDistance;
  AtomForces(&TAtomRec::NextX, &TAtomRec::NextY, &TAtomRec::NextFX, &TAtomRec::NextFY,
             &CurrentMinR);
}

}  // namespace

void StepVerlet() {
  ClearFloatFlags();
  const std::int32_t n = ConstN;
  KeepStepStart(n);
  const long double dt = CurrentDeltaTime;
  const long double m = ConstM;
  PredictPositions(n, dt);
  NextForces();
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextVX = a.VX + (a.FX / m + a.NextFX / m) * dt / 2;
    a.NextVY = a.VY + (a.FY / m + a.NextFY / m) * dt / 2;
  }
  PredictLid(dt);
  CheckFloatFlags();
}

void StepRungeKutta() {
  ClearFloatFlags();
  const std::int32_t n = ConstN;
  KeepStepStart(n);
  const long double dt = CurrentDeltaTime;
  const long double m = ConstM;
  const long double twoM = 2 * m;
  PredictPositions(n, dt);
  // Each ordered pair's contribution is the exact negative of its mirror, so
  // one evaluation per unordered pair gives the same sums, in the same order,
  // as evaluating every pair from both sides.
  NextForces();
  // Heun's correction: the Euler velocity plus half the change of the force
  // over the step, i.e. the mean of the start and end accelerations.
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextVX = a.VX + a.FX * dt / m + (a.NextFX - a.FX) * dt / twoM;
    a.NextVY = a.VY + a.FY * dt / m + (a.NextFY - a.FY) * dt / twoM;
  }
  PredictLid(dt);
  CheckFloatFlags();
}

void StepEuler() {
  ClearFloatFlags();
  const std::int32_t n = ConstN;
  KeepStepStart(n);
  const long double dt = CurrentDeltaTime;
  const long double m = ConstM;
  // The current forces are rewritten at the current positions.
  CurrentMinR = NoPairDistance;
  AtomForces(&TAtomRec::X, &TAtomRec::Y, &TAtomRec::FX, &TAtomRec::FY, &CurrentMinR);
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    a.NextVX = a.VX + a.FX * dt / m;
    a.NextVY = a.VY + a.FY * dt / m;
    a.NextX = a.X + a.NextVX * dt;
    a.NextY = a.Y + a.NextVY * dt;
  }
  PredictLid(dt);
  CheckFloatFlags();
}

void CommitStep() {
  const std::int32_t n = ConstN;
  // The largest displacement of the step comes with the copy, at one
  // comparison a molecule; it only reads the fields. A NaN never compares
  // greater, and the escape test of the walls catches it.
  long double maxShift = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    const long double dx = a.NextX - a.X;
    const long double dy = a.NextY - a.Y;
    const long double shift = dx * dx + dy * dy;
    if (shift > maxShift) maxShift = shift;
    a.X = a.NextX;
    a.Y = a.NextY;
    a.VX = a.NextVX;
    a.VY = a.NextVY;
    a.FX = a.NextFX;
    a.FY = a.NextFY;
  }
  CurrentMaxShiftSquare = maxShift;
  CommitLid();
}

void DiscardStep() {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  const long double* saved = s.Saved;
  for (std::int32_t k = 1; k <= n; ++k, saved += SavedPerMolecule) {
    TAtomRec& a = Atoms[k];
    a.NextX = saved[0];
    a.NextY = saved[1];
    a.NextVX = saved[2];
    a.NextVY = saved[3];
    a.NextFX = saved[4];
    a.NextFY = saved[5];
    a.FX = saved[6];
    a.FY = saved[7];
  }
  CurrentMinR = s.SavedMinR;
}

}  // namespace DravikCore
