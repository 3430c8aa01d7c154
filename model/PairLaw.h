// Internal to the model: the 6-12 pair law with its per-pass constants
// hoisted, for the quadratic pair passes.
//
// Every value here is bit-identical to the single-pair functions
// PairPotential and PairForce: the integer powers follow the operation
// sequence of RaiseToPower (repeated squaring) and the constant powers of r0
// are the same products, only computed once per pass.
#pragma once

#include <cmath>

#include "model/DravikCore.h"

namespace DravikCore {

/// The powers of r0 and the factors of the pair law for the current
/// ConstR0 and ConstU0.
struct TPairLaw {
  long double R06;      ///< RaiseToPower(r0, 6)
  long double R012;     ///< RaiseToPower(r0, 12)
  long double Attract;  ///< r0^6 * -6
  long double Repel;    ///< r0^12 * 12
  long double U0;
  long double MinusU0;

  static TPairLaw Current() {
    TPairLaw law;
    law.R06 = RaiseToPower(ConstR0, 6);
    law.R012 = RaiseToPower(ConstR0, 12);
    law.Attract = law.R06 * -6.0L;
    law.Repel = law.R012 * 12.0L;
    law.U0 = ConstU0;
    law.MinusU0 = -ConstU0;
    return law;
  }

  /// PairForce(r), with r^7 and r^13 by the squaring sequence of RaiseToPower.
  long double Force(long double r) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r7 = (r * r2) * r4;
    const long double r13 = (r * r4) * r8;
    return (Attract / r7 + Repel / r13) * U0;
  }

  /// PairForce(r), and PairPotential(r) into u, from the same powers of r.
  long double ForceAndPotential(long double r, long double& u) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r7 = (r * r2) * r4;
    const long double r13 = (r * r4) * r8;
    u = (R06 / (r2 * r4) - R012 / (r4 * r8)) * MinusU0;
    return (Attract / r7 + Repel / r13) * U0;
  }

  /// PairPotential(r), with r^6 and r^12 by the same sequence.
  long double Potential(long double r) const {
    const long double r2 = r * r;
    const long double r4 = r2 * r2;
    const long double r8 = r4 * r4;
    const long double r6 = r2 * r4;
    const long double r12 = r4 * r8;
    return (R06 / r6 - R012 / r12) * MinusU0;
  }
};

/// The distance of two points as the pair law takes it.
inline long double PairDistance(long double dx, long double dy) {
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace DravikCore
