// The movable lid's motion, shared by the schemes, the commit and the walls.
#pragma once

#include "model/DravikCore.h"

namespace DravikCore {

/// The lid's free flight over a step of dt under its constant load, exact
/// for a constant force, into NextLidY and NextLidVY. Does nothing without
/// the lid.
void PredictLid(long double dt);
/// NextLidY and NextLidVY into LidY and LidVY. Does nothing without the lid.
void CommitLid();
/// The elastic stops of the lid at the top of the vessel and at the floor:
/// a lid past one is mirrored back and its velocity reversed.
void StopLid();
/// An elastic collision of a molecule of mass m, moving with vy, with the
/// lid: the exact exchange of momentum of two bodies, when they approach.
/// Returns the momentum the lid took.
long double HitLid(long double& vy);

}  // namespace DravikCore
