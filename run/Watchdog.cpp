#include "run/Watchdog.h"

#include <cfenv>
#include <cmath>

#include "model/DravikCore.h"

namespace DravikRun {

using namespace DravikCore;

void TWatchdog::Start() {
  outsideBefore_ = 0;
  kineticSum_ = 0;
  kineticCycles_ = 0;
  suppliedBefore_ = 0;
  filled_ = 0;
  next_ = 0;
  energyError_ = -1;
  lastEscape_ = Never;
  lastRunaway_ = Never;
  lastCollapse_ = Never;
  limitSquare_ = 0;
  if (!(shiftLimit_ > 0)) return;
  // A threshold that overflows (an absurd r0) leaves the rule off instead of
  // failing the run; the flags it raises are cleared by the next routine.
  const long double limit = shiftLimit_ * ConstR0;
  const long double square = limit * limit;
  if (std::isfinite(square)) limitSquare_ = square;
}

void TWatchdog::CountEnergy() {
  // As the added quantities' table counts it: the total energy less the
  // supply before this cycle's walls, against the start's, over the mean
  // of the kinetic energies of the run's cycles so far.
  kineticSum_ += CurrentFullEk;
  ++kineticCycles_;
  long double drift = CurrentFullEp + CurrentFullEk - suppliedBefore_ - StartFullE;
  // With the lid, its energy and the work of its load belong to the sum.
  if (StartLid != 0) drift += CurrentLidE - StartLidE;
  suppliedBefore_ = CurrentFullEl;
  energyError_ = -1;
  if (kineticCycles_ < EnergySettleCycles) return;
  drifts_[next_] = drift;
  next_ = (next_ + 1) % EnergyWindowCycles;
  if (filled_ < EnergyWindowCycles) ++filled_;
  if (filled_ < EnergyWindowCycles) return;
  long double sum = 0;
  for (const long double d : drifts_) sum += d;
  const long double meanKinetic = kineticSum_ / kineticCycles_;
  const long double error = std::fabs(sum / EnergyWindowCycles) / meanKinetic * 100;
  if (meanKinetic > 0 && std::isfinite(error)) energyError_ = error;
}

TWatchEvent TWatchdog::Check(std::int32_t cycle) {
  // The watchdog's arithmetic must neither leave flags for the run's own
  // checks nor clear what the run left.
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  CountEnergy();
  const bool drifted = energyLimit_ > 0 && energyError_ > energyLimit_;
  const bool collapsed =
      StartDeltaTime > 0 && CurrentDeltaTime < StartDeltaTime * CollapsedStepShare;
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);

  // An escaped molecule is left where it is, so the count only grows while
  // molecules leave; a rise is a new escape.
  const bool escaped = CurrentOutside > outsideBefore_;
  outsideBefore_ = CurrentOutside;
  const bool moved = limitSquare_ > 0 && CurrentMaxShiftSquare > limitSquare_;
  const bool runaway = moved || drifted;
  if (escaped && Due(lastEscape_, cycle)) {
    lastEscape_ = cycle;
    if (runaway) lastRunaway_ = cycle;
    return TWatchEvent::Escape;
  }
  if (runaway && Due(lastRunaway_, cycle)) {
    lastRunaway_ = cycle;
    return moved ? TWatchEvent::Runaway : TWatchEvent::EnergyDrift;
  }
  if (collapsed && Due(lastCollapse_, cycle)) {
    lastCollapse_ = cycle;
    return TWatchEvent::CollapsedStep;
  }
  return TWatchEvent::None;
}

}  // namespace DravikRun
