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
/// A molecule of mass m found at y beyond the lid, moving with vy, meets
/// the lid in an elastic collision of two bodies at the moment within the
/// step when they met: both velocities change by the exact exchange of
/// momentum and both places by that change over the rest of the step. A
/// molecule already parting from the lid is only mirrored about it.
/// Returns the momentum the lid took.
long double HitLid(long double& y, long double& vy);

}  // namespace DravikCore
