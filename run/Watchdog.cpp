#include "run/Watchdog.h"

#include <cmath>

#include "model/DravikCore.h"

namespace DravikRun {

using namespace DravikCore;

void TWatchdog::Start() {
  outsideBefore_ = 0;
  lastEscape_ = Never;
  lastRunaway_ = Never;
  limitSquare_ = 0;
  if (!(shiftLimit_ > 0)) return;
  // A threshold that overflows (an absurd r0) leaves the rule off instead of
  // failing the run; the flags it raises are cleared by the next routine.
  const long double limit = shiftLimit_ * ConstR0;
  const long double square = limit * limit;
  if (std::isfinite(square)) limitSquare_ = square;
}

TWatchEvent TWatchdog::Check(std::int32_t cycle) {
  // An escaped molecule is left where it is, so the count only grows while
  // molecules leave; a rise is a new escape.
  const bool escaped = CurrentOutside > outsideBefore_;
  outsideBefore_ = CurrentOutside;
  const bool runaway = limitSquare_ > 0 && CurrentMaxShiftSquare > limitSquare_;
  if (escaped && Due(lastEscape_, cycle)) {
    lastEscape_ = cycle;
    if (runaway) lastRunaway_ = cycle;
    return TWatchEvent::Escape;
  }
  if (runaway && Due(lastRunaway_, cycle)) {
    lastRunaway_ = cycle;
    return TWatchEvent::Runaway;
  }
  return TWatchEvent::None;
}

}  // namespace DravikRun
