// States of a run for the measurements' tests: the window's opening block,
// or the same molecules spread over the vessel as a fluid held at a set
// temperature, then left to run on their own.
#pragma once

#include <cmath>
#include <cstdint>

#include "model/DravikCore.h"
#include "reference/WindowDefaults.h"

namespace DravikTestSupport {

/// T* = 4 Ek / (N U0): the kinetic temperature in units of the well depth
/// U0/4 of the pair law, from the current velocities.
inline long double ReducedTemperature() {
  using namespace DravikCore;
  long double ek = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k)
    ek += (Atoms[k].VX * Atoms[k].VX + Atoms[k].VY * Atoms[k].VY) * ConstM / 2;
  return 4 * ek / (ConstN * ConstU0);
}

/// A fresh run at the opening values with start energy startEk (per
/// molecule, in U0), as Start sets it up: cycle 1 next, with a step of 0.
inline void StartOpeningRun(std::int32_t n, long double startEk, std::uint64_t seed) {
  using namespace DravikCore;
  ResetModel();
  DravikTest::SetWindowDefaults();
  ConstN = n;
  StartFullEk = startEk;
  SeedRandom(seed);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
  CurrentTime = 0;
}

struct TNoHook {
  void operator()() const {}
};

/// cycles cycles of the run's model part with Verlet at the base step, the
/// model time kept as the run keeps it (one step ahead of the trajectory).
/// beforeWalls() runs just before the walls' step, cycleDone() once the
/// cycle's steps are done, before the cycle count moves on (where the run
/// controller tells its observers).
template <class BeforeWalls = TNoHook, class CycleDone = TNoHook>
void RunCycles(std::int32_t cycles, BeforeWalls beforeWalls = {}, CycleDone cycleDone = {}) {
  using namespace DravikCore;
  for (std::int32_t i = 0; i < cycles; ++i) {
    StepVerlet();
    CurrentDeltaTime = StartDeltaTime;
    CurrentTime += CurrentDeltaTime;
    CountEnergies();
    CommitStep();
    beforeWalls();
    CheckWalls();
    MeasureSurface();
    cycleDone();
    ++CurrentCycles;
  }
}

/// Scales every velocity so that the kinetic temperature is tStar.
inline void ScaleToTemperature(long double tStar) {
  using namespace DravikCore;
  const long double factor = std::sqrt(tStar / ReducedTemperature());
  for (std::int32_t k = 1; k <= ConstN; ++k) Atoms[k].VX *= factor, Atoms[k].VY *= factor;
}

/// An opening run of about n molecules in a vessel scaled to keep the
/// opening mean density (1000 molecules in the opening vessel), its
/// molecules moved onto a square lattice over the whole vessel, held at
/// tStar for `held` cycles by rescaling the velocities every 10 cycles, then
/// left alone for `free` cycles. The first cycle after the move integrates
/// with a step of 0, so the forces are those of the new places.
inline void StartFluid(std::int32_t n, long double tStar, std::int32_t held, std::int32_t free) {
  using namespace DravikCore;
  ResetModel();
  DravikTest::SetWindowDefaults();
  const long double scale = std::sqrt(n / 1000.0L);
  ConstL *= scale;
  ConstQ *= scale;  // the same surface grid
  ConstN = n;
  SeedRandom(1);
  InitAtoms();
  CurrentCycles = 1;
  CurrentTime = 0;
  const std::int32_t side = static_cast<std::int32_t>(std::ceil(std::sqrt(ConstN * 1.0L)));
  const long double spacing = ConstL / (side + 1);
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    Atoms[k].X = spacing * (1 + (k - 1) % side);
    Atoms[k].Y = spacing * (1 + (k - 1) / side);
  }
  CurrentDeltaTime = 0;
  RunCycles(1);
  for (std::int32_t i = 0; i < held; i += 10) {
    ScaleToTemperature(tStar);
    RunCycles(10);
  }
  RunCycles(free);
}

}  // namespace DravikTestSupport
