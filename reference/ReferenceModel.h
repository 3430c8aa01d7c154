// A plain reference of the model's pair passes, written straight from the
// formulas with the single-pair functions and every ordered pair visited as
// described (no hoisting, no halving, no scratch arrays). The fast model
// must agree with it to the last bit.
#pragma once

namespace DravikReference {

void StepVerlet();
void StepRungeKutta();
void StepEuler();
void CountEnergies();
/// The forces of the current positions into FX, FY (as the initial
/// configuration computes them).
void InitialForces();

}  // namespace DravikReference
