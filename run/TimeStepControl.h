// Choice of the integration step: the base, adaptive and heuristic policies
// and the limiter that caps a step at the base step.
#pragma once

#include "base/WindowRoles.h"

namespace DravikRun {

/// The closest pair distance at which the adaptive step equals the base step
/// (the 80-bit value nearest to 3e-8, in the model's length unit).
inline constexpr long double StepRefDistance = 3e-8L;

/// Bounds of the heuristic parameter; a value outside them becomes the lower
/// bound (also above the upper one).
inline constexpr long double StepKindParamMin = 0.001L;
inline constexpr long double StepKindParamMax = 1e6L;

/// Brings StartStepKindParam into [0.001, 1e6]: below 0.001 it becomes 0.001,
/// and so does a value above 1e6.
void ValidateStepKindParam();

/// CurrentDeltaTime for the next cycle, by StartStepKind (0 base, 1 adaptive,
/// 2 heuristic, anything else leaves it unchanged), then capped at
/// StartDeltaTime when the limiter check box is ticked (read now). Throws
/// EFloatError, with CurrentDeltaTime unchanged, when the arithmetic fails.
void ComputeDeltaTime(DravikBase::IPanelReads& window);

/// Whether the step ComputeDeltaTime has just set is longer than the base
/// step because the heuristic policy divided it by a kinetic energy per
/// molecule that is low (the limiter, had it been ticked, would have cut it).
/// The adaptive step alone, longer than the base step at the start too,
/// shrinks as the molecules close in, and does not count.
bool HeuristicStepBeyondBase();

}  // namespace DravikRun
