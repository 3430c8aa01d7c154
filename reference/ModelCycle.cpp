/*
 * Starts a model run from a fixed seed, then advances it one cycle at a time through whichever
 * step and count functions the caller passes.
 */
#include "reference/ModelCycle.h"

#include "model/DravikCore.h"
#include "reference/ReferenceModel.h"
#include "reference/WindowDefaults.h"

namespace DravikReference {

const TScheme Schemes[3] = {
    {"Verlet", &DravikCore::StepVerlet, &StepVerlet},
    {"RungeKutta", &DravikCore::StepRungeKutta, &StepRungeKutta},
    {"Euler", &DravikCore::StepEuler, &StepEuler},
};

void StartModelRun(std::int32_t n, std::uint64_t seed) {
  using namespace DravikCore;
  ResetModel();
  DravikTest::SetWindowDefaults();
  ConstN = n;
  SeedRandom(seed);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
}

void ModelCycle(TStep step, TStep count) {
  using namespace DravikCore;
  step();
  count();
  CommitStep();
  CheckWalls();
  MeasureSurface();
  // Set after the step has used the old value, so the first cycle after StartModelRun moves
  // nothing by time.
  CurrentDeltaTime = StartDeltaTime;
  ++CurrentCycles;
}

}  // namespace DravikReference
