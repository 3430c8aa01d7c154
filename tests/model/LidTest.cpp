// The movable lid: its hits, its stops, its free flight, what the run keeps
// with it, and the gas it holds at a set pressure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/model/ModelTestSupport.h"
#include "tests/support/RunStates.h"

using namespace DravikCore;

namespace {

class Lid : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstL = 10;
    ConstM = 2;
    ConstU0 = 1;
    StartLid = 1;
    ConstLidMass = 6;
    ConstLidPressure = 0.5L;
  }
};

/// Where a molecule found at (y, vy) beyond a lid at (lidY, lidVY) should
/// end the step: the two are traced back by bisection to the moment they
/// met (the molecule in free flight, the lid under the load a), exchange
/// momentum there as two elastic bodies, and fly forward again.
struct TMeeting {
  long double y, vy, lidY, lidVY;
};
TMeeting TraceMeeting(long double m, long double mass, long double a, TMeeting s) {
  // The gap back in time t: (y - vy t) - (lidY - lidVY t - a t^2 / 2).
  auto gap = [&](long double t) {
    return (s.y - s.vy * t) - (s.lidY - s.lidVY * t - a * t * t / 2);
  };
  long double lo = 0, hi = 1;
  while (gap(hi) > 0) hi *= 2;
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    (gap(mid) > 0 ? lo : hi) = mid;
  }
  const long double t = (lo + hi) / 2;
  const long double yHit = s.y - s.vy * t;
  const long double lidVHit = s.lidVY + a * t;
  const long double cm = (m * s.vy + mass * lidVHit) / (m + mass);
  const long double vy = 2 * cm - s.vy, lidV = 2 * cm - lidVHit;
  return {yHit + vy * t, vy, yHit + lidV * t - a * t * t / 2, lidV - a * t};
}

TEST_F(Lid, HitsExchangeMomentumWhereTheyMet) {
  struct Case {
    const char* name;
    long double y, vy, lidY, lidVY;
    std::int32_t hits;
    bool exchange;  // an elastic collision, or only the mirror
  };
  const Case cases[] = {
      {"beyond a lid at rest", 6.5L, 2, 6, 0, 1, true},
      {"beyond a lid coming down", 6.25L, 1, 6, -3, 1, true},
      {"beyond a lid going up more slowly", 6.5L, 4, 6, 1, 1, true},
      {"exactly at the lid", 6, 1, 6, 0, 1, true},
      {"overtaken, moving apart: only mirrored", 6.5L, -3, 6, -2, 1, false},
      {"below the lid", 5, 3, 6, 0, 0, false},
  };
  const long double a = ConstLidPressure * ConstL / ConstLidMass;
  for (const Case& c : cases) {
    PlaceMolecules({{3, c.y}});
    Atoms[1].VX = 0.5L;
    Atoms[1].VY = c.vy;
    LidY = c.lidY;
    LidVY = c.lidVY;
    // A hot floor and sides: the lid supplies nothing all the same.
    StartDeltaEk = 0.5L;
    StartMaxEl = 100;
    CurrentFullEl = 0;
    CurrentCollisions = 0;
    const long double p0 = ConstM * c.vy + ConstLidMass * c.lidVY;
    auto energy = [&] {
      const TAtomRec& k = Atoms[1];
      return ConstM * (k.VX * k.VX + k.VY * k.VY) / 2 + LidEnergy();
    };
    const long double e0 = energy();
    CheckWalls();
    const TAtomRec& k = Atoms[1];
    EXPECT_EQ(k.X, 3) << c.name;
    EXPECT_EQ(k.VX, 0.5L) << c.name;  // the lid is smooth
    EXPECT_EQ(CurrentCollisions, c.hits) << c.name;
    EXPECT_EQ(CurrentFullEl, 0) << c.name;
    EXPECT_EQ(k.VY != c.vy, c.exchange) << c.name;
    EXPECT_NEAR(energy(), e0, 1e-14L) << c.name;
    if (c.exchange) {
      const TMeeting e = TraceMeeting(ConstM, ConstLidMass, a, {c.y, c.vy, c.lidY, c.lidVY});
      EXPECT_NEAR(k.Y, e.y, 1e-15L) << c.name;
      EXPECT_NEAR(k.VY, e.vy, 1e-15L) << c.name;
      EXPECT_NEAR(LidY, e.lidY, 1e-15L) << c.name;
      EXPECT_NEAR(LidVY, e.lidVY, 1e-15L) << c.name;
      EXPECT_LE(k.Y, LidY) << c.name;
      EXPECT_NEAR(ConstM * k.VY + ConstLidMass * LidVY, p0, 1e-15L) << c.name;
      EXPECT_NEAR(CurrentWallMomentum, ConstM * (c.vy - k.VY), 1e-15L) << c.name;
    } else {
      EXPECT_EQ(k.Y, c.y > c.lidY ? 2 * c.lidY - c.y : c.y) << c.name;
      EXPECT_EQ(LidY, c.lidY) << c.name;
      EXPECT_EQ(LidVY, c.lidVY) << c.name;
    }
  }
}

TEST_F(Lid, StopsAtTheTopAndTheFloor) {
  struct Case {
    const char* name;
    long double lidY, lidVY, eY, eVY;
  };
  const Case cases[] = {
      {"past the top, rising", 10.5L, 2, 9.5L, -2},
      {"at the top", 10, 1, 10, -1},
      {"past the floor, falling", -0.5L, -2, 0.5L, 2},
      {"inside", 4, -1, 4, -1},
  };
  for (const Case& c : cases) {
    PlaceMolecules({});
    LidY = c.lidY;
    LidVY = c.lidVY;
    CheckWalls();
    EXPECT_EQ(LidY, c.eY) << c.name;
    EXPECT_EQ(LidVY, c.eVY) << c.name;
  }
}

TEST_F(Lid, FallsFreelyKeepingItsEnergy) {
  // No molecule under it: the lid falls under its load alone; its kinetic
  // energy plus pressure x area stays as it was, step after step, whatever
  // the scheme and the step.
  for (void (*scheme)() : {&StepVerlet, &StepRungeKutta, &StepEuler}) {
    PlaceMolecules({});
    LidY = 9;
    LidVY = -0.75L;
    const long double e0 = LidEnergy();
    for (int i = 0; i < 40; ++i) {
      CurrentDeltaTime = 0.01L * (1 + i % 3);
      scheme();
      CommitStep();
      CheckWalls();
      EXPECT_NEAR(LidEnergy(), e0, 1e-15L * 50);
    }
    EXPECT_LT(LidY, 9);
  }
}

TEST_F(Lid, OffLeavesTheTopWallFixed) {
  StartLid = 0;
  PlaceMolecules({{3, 10.5L}});
  Atoms[1].VY = 2;
  LidY = 6;
  CheckWalls();
  EXPECT_EQ(Atoms[1].Y, 9.5L);
  EXPECT_EQ(Atoms[1].VY, -2);
  EXPECT_EQ(LidY, 6);
  EXPECT_EQ(LidEnergy(), 0);
}

TEST(LidPlace, StartsOneSpacingAboveTheBlock) {
  struct Case {
    const char* name;
    std::int32_t n;
    long double l;
  };
  const Case cases[] = {
      {"the opening block", 1000, 3e-6L},
      {"a small block", 100, 3e-6L},
  };
  for (const Case& c : cases) {
    ResetModel();
    DravikTest::SetWindowDefaults();
    StartLid = 1;
    ConstLidMass = 1e-20L;
    ConstLidPressure = 0.1L;
    ConstN = c.n;
    ConstL = c.l;
    ASSERT_EQ(BlockPlacementProblem(), "") << c.name;
    EXPECT_EQ(LidPlacementProblem(), "") << c.name;
    InitAtoms();
    long double top = 0;
    for (std::int32_t k = 1; k <= ConstN; ++k) top = std::max(top, Atoms[k].Y);
    EXPECT_NEAR(LidY, top + ConstC * ConstR0, 1e-20L) << c.name;
    EXPECT_EQ(LidVY, 0) << c.name;
    EXPECT_EQ(StartLidE, ConstLidPressure * ConstL * LidY) << c.name;
    StartLid = 0;
    EXPECT_EQ(LidPlacementProblem(), "") << c.name;
  }
  ResetModel();
}

/// The largest |E(t) - E(0)| over `cycles` cycles of an opening run of n
/// molecules, E being the molecules' energy plus the lid's (the energy
/// CountEnergies takes stock of), in units of n U0.
long double MaxDrift(bool lid, std::int32_t n, std::int32_t cycles) {
  ResetModel();
  DravikTest::SetWindowDefaults();
  ConstN = n;
  StartLid = lid ? 1 : 0;
  ConstLidMass = 1e-20L;
  ConstLidPressure = 0.1L;
  SeedRandom(7);
  InitAtoms();
  CurrentCycles = 1;
  const long double e0 = StartFullE + StartLidE;
  long double drift = 0;
  DravikTestSupport::RunCycles(cycles, DravikTestSupport::TNoHook{}, [&] {
    drift = std::max(drift, std::fabs(CurrentFullEk + CurrentFullEp + CurrentLidE - e0));
  });
  return drift / (ConstN * ConstU0);
}

TEST(LidRun, KeepsTheSumOfEnergiesAsTheWallsKeepTheMolecules) {
  // The opening block of 90 molecules (120 rounded to the letter П), with
  // the lid resting on it from the start and the block on the floor: every
  // cycle some molecule meets the lid or the floor. The largest departure of
  // the sum over the run is that of the start, as without the lid (0.0020
  // and 0.0019 n U0). Later the sum creeps down where the floating block
  // without the lid keeps its offset: the floor's mirror moves a molecule
  // held by its neighbours, and the load keeps the block on the floor.
  const long double withLid = MaxDrift(true, 120, 3000);
  const long double without = MaxDrift(false, 120, 3000);
  RecordProperty("drift_with_lid", std::to_string(withLid));
  RecordProperty("drift_without_lid", std::to_string(without));
  EXPECT_LE(withLid, without * 1.5L) << withLid << " " << without;
  ResetModel();
}

TEST(LidRun, HoldsAnIdealGasAtItsPressure) {
  // 98 molecules far above the critical temperature (T* = 2, where the
  // second virial coefficient is small, +0.35 r0^2) at a low density: the
  // set pressure times the mean area is N k T.
  using namespace DravikTestSupport;
  ResetModel();
  DravikTest::SetWindowDefaults();
  ConstL = 100 * ConstR0;
  ConstQ = ConstL / SquareCount;  // the same surface grid
  ConstN = 100;
  StartFormKind = 0;        // a rectangle of 2 x 7 x 7 = 98
  StartDeltaTime = 5e-14L;  // hot molecules: a short step
  SetPairThreads(1);        // a hundred molecules: no gain in sharing a pass
  SeedRandom(3);
  InitAtoms();
  CurrentCycles = 1;
  const std::int32_t n = ConstN;
  for (std::int32_t k = 1; k <= n; ++k) {
    Atoms[k].X = ConstL * (1 + (k - 1) % 10) / 11;
    Atoms[k].Y = ConstL * 0.5L * (1 + (k - 1) / 10) / 11;
  }
  const long double tStar = 2;
  const long double kT = tStar * ConstU0 / 4;
  // The area the gas takes at the set pressure: a density of 0.02 / r0^2.
  StartLid = 1;
  ConstLidMass = 10 * ConstM;
  ConstLidPressure = n * kT / (n / 0.02L * ConstR0 * ConstR0);
  // At rest where the set pressure holds the gas: a lid started away from
  // it would swing for long, and the swing's mean area is not the gas's.
  LidY = n * kT / (ConstLidPressure * ConstL);
  LidVY = 0;
  CurrentDeltaTime = 0;
  RunCycles(1);
  for (std::int32_t i = 0; i < 10000; i += 10) {
    ScaleToTemperature(tStar);
    RunCycles(10);
  }
  long double area = 0, ek = 0;
  std::int32_t samples = 0;
  RunCycles(40000, TNoHook{}, [&] {
    area += LidY * ConstL;
    ek += CurrentFullEk;
    ++samples;
  });
  area /= samples;
  ek /= samples;
  // Two degrees of freedom: the mean kinetic energy of a molecule is k T.
  const long double ratio = ConstLidPressure * area / ek;
  RecordProperty("pressure_area_over_nkt", std::to_string(ratio));
  // Over these 40 000 cycles (about 8 times the time a molecule takes to
  // cross the gas) the mean area still carries the lid's slow swings: 0.992
  // here, and runs of 100 000 cycles from other seeds scatter by 1 to 3 %
  // about 1 + 1/N + B2 N / A = 1.016 (`dravik_lid_gas`). A lid that took
  // the wrong momentum, or a load off by a factor, is far outside.
  EXPECT_NEAR(ratio, 1, 0.05L);
  EXPECT_EQ(CurrentError, 0);
  ResetModel();
}

}  // namespace
