// The walls of the square vessel: mirror reflection, energy supply at each
// hit up to a set total, and the escape test.
#include <cmath>
#include <limits>

#include "model/DravikCore.h"
#include "model/Lid.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;

namespace DravikCore {

namespace {

// One wall hit: supply energy from the kinetic energy before the hit, reverse
// the normal component, scale both by g = sqrt(1 + StartDeltaEk).
void Hit(TAtomRec& a, long double& normal, long double& tangential) {
  const long double m = ConstM;
  // The value StartDeltaEk has now: the supply limit may have zeroed it.
  const long double g = std::sqrt(StartDeltaEk + 1);
  CurrentFullEl = CurrentFullEl + (a.VX * a.VX + a.VY * a.VY) * (StartDeltaEk * m) / 2;
  // The wall takes the change of the molecule's normal momentum: m |vn| in,
  // m g |vn| out.
  CurrentWallMomentum += m * std::fabs(normal) * (1 + g);
  normal = -g * normal;
  tangential = g * tangential;
  // The count stops at 2^31 - 1, as the cycle counter does, instead of
  // wrapping to a negative count.
  if (CurrentCollisions < std::numeric_limits<std::int32_t>::max()) ++CurrentCollisions;
}

}  // namespace

void CheckWalls() {
  ClearFloatFlags();
  const std::int32_t n = ConstN;
  const long double l = ConstL;
  const long double twoL = 2 * l;
  std::int32_t outside = 0;
  CurrentWallMomentum = 0;
  // With the lid, the top wall is the lid where it now stands: its stops
  // first, then the molecules meet it in an elastic collision of two bodies
  // that supplies no energy; one the lid only overtook is mirrored about it
  // as at a fixed wall.
  const bool lid = StartLid != 0;
  if (lid) StopLid();
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    // Too far out to be mirrored back (a NaN coordinate counts as outside):
    // mark the run and leave this molecule as it is, unreflected and
    // unheated, with no supply-limit test after it. The pass goes on, so the
    // molecules numbered after an escaped one are still kept in the vessel.
    // The comparisons are quiet, so a NaN is an escape and not a new error.
    if (!(std::islessequal(a.X, twoL) && std::islessequal(a.Y, twoL) &&
          std::isgreaterequal(a.X, -l) && std::isgreaterequal(a.Y, -l))) {
      CurrentError = 1;
      ++outside;
      continue;
    }
    if (a.X >= l) {
      a.X = a.X - 2 * (a.X - l);
      Hit(a, a.VX, a.VY);
    }
    if (a.X <= 0) {
      a.X = -a.X;
      Hit(a, a.VX, a.VY);
    }
    if (lid) {
      if (a.Y >= LidY) {
        CurrentWallMomentum += HitLid(a.Y, a.VY);
        if (CurrentCollisions < std::numeric_limits<std::int32_t>::max()) ++CurrentCollisions;
      }
    } else if (a.Y >= l) {
      a.Y = a.Y - 2 * (a.Y - l);
      Hit(a, a.VY, a.VX);
    }
    if (a.Y <= 0) {
      a.Y = -a.Y;
      Hit(a, a.VY, a.VX);
    }
    if (std::fabs(CurrentFullEl) >= std::fabs(StartMaxEl * ConstU0 * ConstN)) StartDeltaEk = 0;
  }
  // A hit just under the top can carry the lid past it.
  if (lid) StopLid();
  CurrentOutside = outside;
  CheckFloatFlags();
}

}  // namespace DravikCore
