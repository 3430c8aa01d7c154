#include "run/TimeStepControl.h"

#include "model/DravikCore.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;
using DravikBase::FloatBarrier;
using DravikBase::IPanelReads;
using DravikBase::TControl;

namespace DravikRun {

using namespace DravikCore;

void ValidateStepKindParam() {
  if (StartStepKindParam < StepKindParamMin) StartStepKindParam = StepKindParamMin;
  // Above the upper bound the parameter falls back to the lower bound, not
  // to the upper one.
  if (StartStepKindParam > StepKindParamMax) StartStepKindParam = StepKindParamMin;
}

namespace {

/// The new step by the policy; `unchanged` for an unknown policy.
long double PolicyStep(long double unchanged) {
  const long double refSquare = StepRefDistance * StepRefDistance;
  switch (StartStepKind) {
    case 0:
      return StartDeltaTime;
    case 1: {
      // r^2, times the base step, then divided by the reference square.
      const long double minRSquare = CurrentMinR * CurrentMinR;
      const long double scaled = minRSquare * StartDeltaTime;
      return scaled / refSquare;
    }
    case 2: {
      // The adaptive step formed in the other order: (r^2 / ref^2) * base.
      const long double minRSquare = CurrentMinR * CurrentMinR;
      const long double ratio = minRSquare / refSquare;
      const long double adaptive = ratio * StartDeltaTime;
      if (StartStepKindParam > StartFullEk) return adaptive;
      // Divided by the kinetic energy per molecule in units of U0.
      const long double moleculesU0 = static_cast<long double>(ConstN) * ConstU0;
      const long double ekPerMolecule = CurrentFullEk / moleculesU0;
      return adaptive / ekPerMolecule;
    }
    default:
      return unchanged;
  }
}

}  // namespace

void ComputeDeltaTime(IPanelReads& window) {
  ClearFloatFlags();
  long double step = PolicyStep(CurrentDeltaTime);
  FloatBarrier(step);
  CheckFloatFlags();
  CurrentDeltaTime = step;

  if (window.Checked(TControl::ViewStartDeltaTimeCheckBox) && StartDeltaTime < CurrentDeltaTime) {
    CurrentDeltaTime = StartDeltaTime;
  }
}

bool HeuristicStepBeyondBase() {
  return StartStepKind == 2 && StartStepKindParam <= StartFullEk &&
         CurrentDeltaTime > StartDeltaTime;
}

}  // namespace DravikRun
