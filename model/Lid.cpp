// The movable lid: its place at the start, its free flight under its load,
// its stops, and the exchange of momentum with a molecule that meets it.
#include "model/Lid.h"

#include <cfenv>
#include <cmath>

namespace DravikCore {

long double LidEnergy() {
  if (StartLid == 0) return 0;
  return ConstLidMass * LidVY * LidVY / 2 + ConstLidPressure * ConstL * LidY;
}

long double LidStartHeight() {
  const TLatticeBlock block = StartLatticeBlock();
  return block.CellY(block.Rows - 1) + block.Spacing;
}

std::string LidPlacementProblem() {
  if (StartLid == 0) return {};
  // The block's own problems are BlockPlacementProblem's; the arithmetic of
  // far-fetched parameters may set flags that are not this test's.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  std::string problem;
  if (ConstC > 0 && ConstR0 > 0) {
    try {
      if (!(LidStartHeight() < ConstL)) {
        problem =
            "Крышка не помещается над блоком молекул: она встаёт на межатомное расстояние выше "
            "его верхнего ряда, а это у самого верха сосуда или выше. Увеличьте «Линейный размер "
            "сосуда» или уменьшите «Количество молекул» либо «Коэффициент равновесности».";
      }
    } catch (const DravikBase::EFloatError&) {
      // A shape that is none: InitAtoms refuses it by itself.
    }
  }
  std::fesetenv(&saved);
  return problem;
}

void PredictLid(long double dt) {
  if (StartLid == 0) return;
  // The load is constant between hits, so the free flight is a parabola:
  // the lid's kinetic energy plus pressure x area is kept exactly.
  const long double a = ConstLidPressure * ConstL / ConstLidMass;
  NextLidY = LidY + LidVY * dt - a * dt * dt / 2;
  NextLidVY = LidVY - a * dt;
}

void CommitLid() {
  if (StartLid == 0) return;
  LidY = NextLidY;
  LidVY = NextLidVY;
}

void StopLid() {
  const long double l = ConstL;
  if (LidY >= l) {
    LidY = LidY - 2 * (LidY - l);
    if (LidVY > 0) LidVY = -LidVY;
  }
  if (LidY <= 0) {
    LidY = -LidY;
    if (LidVY < 0) LidVY = -LidVY;
  }
}

long double HitLid(long double& y, long double& vy) {
  const long double m = ConstM;
  const long double mass = ConstLidMass;
  const long double a = ConstLidPressure * ConstL / mass;
  const long double d = y - LidY;
  const long double w = vy - LidVY;
  // When they met: over the last tau of the step the molecule flew freely
  // and the lid under its load, so the gap closed as w tau - a tau^2 / 2.
  // Without a root, or with the two already parting at that moment (the lid
  // overtook the molecule within the step, or a force turned it), the
  // molecule is only mirrored, as at a fixed wall.
  const long double disc = w * w - 2 * a * d;
  if (!(w > 0) || !(disc >= 0)) {
    y = LidY - d;
    return 0;
  }
  const long double tau = 2 * d / (w + std::sqrt(disc));
  const long double lidVAtHit = LidVY + a * tau;
  const long double wAtHit = vy - lidVAtHit;
  if (!(wAtHit > 0)) {
    y = LidY - d;
    return 0;
  }
  // The elastic collision of two bodies along y: the relative velocity
  // reverses, the centre of mass keeps its own. Each then flies the rest of
  // the step with its new velocity, so both places move by the change of
  // velocity times tau: the sum of the kinetic energies and pressure x area
  // is kept, as an exact collision of the two would keep it.
  const long double dv = 2 * mass * wAtHit / (m + mass);
  const long double dLidV = 2 * m * wAtHit / (m + mass);
  vy = vy - dv;
  y = y - dv * tau;
  LidVY = LidVY + dLidV;
  LidY = LidY + dLidV * tau;
  return m * dv;
}

}  // namespace DravikCore
