// The parameters the window opens with, in the model's units, for the tests
// and the benchmark.
#pragma once

#include "model/DravikCore.h"

namespace DravikTest {

/// The window's opening values, in the model's units.
inline void SetWindowDefaults() {
  using namespace DravikCore;
  ConstL = 3e-6L;
  ConstR0 = 4e-8L;
  ConstQ = 1e-7L;
  ConstU0 = 2.7613e-14L;
  ConstM = 2.1587e-22L;
  ConstK = 1.3806e-16L;
  ConstC = 1.125L;
  ConstN = 1000;
  SquareCount = 30;
  StartStepKindParam = 1;
  StartDeltaTime = 1e-13L;
  StartFullEk = 0.2L;
  StartDeltaEk = 0;
  StartMaxEl = 0;
  StartFormKind = 1;
  StartStepKind = 0;
}

}  // namespace DravikTest
