#include "reference/ModelCycle.h"

#include "model/DravikCore.h"
#include "reference/ReferenceModel.h"

namespace DravikReference {

const TScheme Schemes[3] = {
    {"Verlet", &DravikCore::StepVerlet, &StepVerlet},
    {"RungeKutta", &DravikCore::StepRungeKutta, &StepRungeKutta},
    {"Euler", &DravikCore::StepEuler, &StepEuler},
};

void ModelCycle(TStep step, TStep count) {
  using namespace DravikCore;
  step();
  count();
  CommitStep();
  CheckWalls();
  MeasureSurface();
  CurrentDeltaTime = StartDeltaTime;
  ++CurrentCycles;
}

}  // namespace DravikReference
