// The watchdog's rules on a model state: the thresholds, the escapes, the
// energy error, the collapsed step, and how often a warning of each kind
// comes.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "model/DravikCore.h"
#include "run/Watchdog.h"

namespace {

using namespace DravikCore;
using DravikRun::TWatchdog;
using DravikRun::TWatchEvent;

class WatchdogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    ConstR0 = 4e-8L;
  }
  void TearDown() override { ResetModel(); }

  /// A cycle whose largest step displacement is `shift` (in r0) and after
  /// whose walls `outside` molecules are outside.
  TWatchEvent Cycle(std::int32_t cycle, long double shift, std::int32_t outside = 0) {
    const long double d = shift * ConstR0;
    CurrentMaxShiftSquare = d * d;
    CurrentOutside = outside;
    return watch.Check(cycle);
  }

  TWatchdog watch;
};

TEST_F(WatchdogTest, ARunawayIsALargestDisplacementAboveTheShareOfR0) {
  const struct {
    const char* name;
    long double limit;  // share of r0; 0 off
    long double shift;  // largest displacement of the step, in r0
    TWatchEvent expected;
  } cases[] = {
      {"a sound step", 0.2L, 0.095L, TWatchEvent::None},
      {"at the limit", 0.2L, 0.2L, TWatchEvent::None},
      {"just beyond", 0.2L, 0.2001L, TWatchEvent::Runaway},
      {"far beyond", 0.2L, 50, TWatchEvent::Runaway},
      {"a stricter limit", 0.05L, 0.06L, TWatchEvent::Runaway},
      {"rule off", 0, 50, TWatchEvent::None},
      {"negative limit: off", -1, 50, TWatchEvent::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    watch.SetShiftLimit(c.limit);
    watch.Start();
    EXPECT_EQ(Cycle(5, c.shift), c.expected);
  }
  EXPECT_EQ(TWatchdog().ShiftLimit(), DravikRun::DefaultShiftLimit) << "on by default";
}

TEST_F(WatchdogTest, TheThresholdIsTakenFromR0AtStart) {
  const long double d = 0.3L * 4e-8L;  // 0.3 r0 at r0 = 4e-8
  watch.Start();
  ConstR0 = 1e-6L;  // changed during the run: not looked at
  CurrentMaxShiftSquare = d * d;
  EXPECT_EQ(watch.Check(2), TWatchEvent::Runaway);
  watch.Start();  // the next run's r0: the same move is 0.012 r0
  EXPECT_EQ(watch.Check(3), TWatchEvent::None);
}

TEST_F(WatchdogTest, EachKindWarnsAgainOnlyAThousandCyclesLater) {
  watch.Start();
  struct Step {
    std::int32_t cycle;
    long double shift;
    std::int32_t outside;
    TWatchEvent expected;
  };
  const Step steps[] = {
      {1, 0, 0, TWatchEvent::None},
      {100, 0.5L, 0, TWatchEvent::Runaway},   // the first runaway
      {101, 0.5L, 0, TWatchEvent::None},      // still going: not again
      {380, 0.1L, 1, TWatchEvent::Escape},    // the first escape always warns
      {381, 0.1L, 1, TWatchEvent::None},      // the same molecule still outside
      {500, 0.1L, 3, TWatchEvent::None},      // more leave, too soon after the first
      {1099, 0.5L, 3, TWatchEvent::None},     // 999 cycles after the runaway's warning
      {1100, 0.5L, 3, TWatchEvent::Runaway},  // 1000 after it
      {1380, 0.1L, 4, TWatchEvent::Escape},   // a further escape, 1000 after the last
      {5000, 0.1L, 4, TWatchEvent::None},     // nothing new: no warning, however late
      {6000, 0.5L, 9, TWatchEvent::Escape},   // both at once: the escape's warning...
      {6001, 0.5L, 9, TWatchEvent::None},     // ...stood for the runaway's too
      {7001, 0.5L, 9, TWatchEvent::Runaway},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cycle);
    EXPECT_EQ(Cycle(s.cycle, s.shift, s.outside), s.expected);
  }

  // A new run starts with nothing warned.
  watch.Start();
  EXPECT_EQ(Cycle(2, 0.5L, 0), TWatchEvent::Runaway);
  EXPECT_EQ(Cycle(3, 0.5L, 1), TWatchEvent::Escape);
}

TEST_F(WatchdogTest, AMoleculeBackInsideAndOutAgainIsAFurtherEscape) {
  watch.Start();
  EXPECT_EQ(Cycle(10, 0, 2), TWatchEvent::Escape);
  EXPECT_EQ(Cycle(11, 0, 1), TWatchEvent::None);
  EXPECT_EQ(Cycle(1010, 0, 2), TWatchEvent::Escape);
}

/// Energies of a cycle as CountEnergies and the walls leave them: the total
/// energy `total` (the start's is 0) split into a kinetic part `kinetic`,
/// and `supplied` the walls' supply after this cycle's walls.
void SetEnergies(long double kinetic, long double total, long double supplied = 0) {
  StartFullE = 0;
  CurrentFullEk = kinetic;
  CurrentFullEp = total - kinetic;
  CurrentFullEl = supplied;
}

/// The first cycle whose window of energy errors is full.
constexpr std::int32_t FirstEnergyCycle =
    DravikRun::EnergySettleCycles + DravikRun::EnergyWindowCycles - 1;

TEST_F(WatchdogTest, TheEnergyErrorWarnsOnceItsWindowIsFull) {
  // An error of 20 % of <Ek> from the first cycle on: nothing before the
  // window is full, then one warning, as a runaway that the large moves
  // share.
  watch.Start();
  for (std::int32_t cycle = 1; cycle < FirstEnergyCycle; ++cycle) {
    SetEnergies(1, 0.2L);
    ASSERT_EQ(Cycle(cycle, 0), TWatchEvent::None) << cycle;
    ASSERT_LT(watch.EnergyError(), 0);
  }
  SetEnergies(1, 0.2L);
  EXPECT_EQ(Cycle(FirstEnergyCycle, 0), TWatchEvent::EnergyDrift);
  EXPECT_NEAR(static_cast<double>(watch.EnergyError()), 20, 1e-12);
  EXPECT_EQ(Cycle(FirstEnergyCycle + 10, 0.5L), TWatchEvent::None) << "the runaway was warned of";
  EXPECT_EQ(Cycle(FirstEnergyCycle + 999, 0), TWatchEvent::None);
  EXPECT_EQ(Cycle(FirstEnergyCycle + 1000, 0), TWatchEvent::EnergyDrift);
  EXPECT_EQ(Cycle(FirstEnergyCycle + 2000, 0.5L), TWatchEvent::Runaway) << "the move first";
}

TEST_F(WatchdogTest, TheEnergyErrorIsTheWindowsMeanDriftAgainstTheMeanKineticEnergy) {
  const long double limit = DravikRun::DefaultEnergyLimit;
  struct Case {
    const char* name;
    long double kineticBefore;  // kinetic energy up to the last cycle
    long double kinetic;        // in the last cycle
    long double total;          // in every cycle
    TWatchEvent expected;
  };
  const Case cases[] = {
      {"sound", 1, 1, limit / 200, TWatchEvent::None},
      {"just below the limit", 1, 1, limit / 101, TWatchEvent::None},
      {"beyond", 1, 1, limit / 90, TWatchEvent::EnergyDrift},
      {"a loss counts as a gain", 1, 1, -limit / 90, TWatchEvent::EnergyDrift},
      // Against the mean of the run's kinetic energies, not the cycle's.
      {"a hot cycle in a cool run", 0.5L, 4, limit / 80, TWatchEvent::EnergyDrift},
      {"a cool cycle in a hot run", 4, 0.5L, limit / 80, TWatchEvent::None},
      {"no kinetic energy", 0, 0, 1, TWatchEvent::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    watch.Start();
    for (std::int32_t cycle = 1; cycle < FirstEnergyCycle; ++cycle) {
      SetEnergies(c.kineticBefore, c.total);
      ASSERT_EQ(Cycle(cycle, 0), TWatchEvent::None);
    }
    SetEnergies(c.kinetic, c.total);
    EXPECT_EQ(Cycle(FirstEnergyCycle, 0), c.expected);
  }

  // Euler's swing: an error of ±30 % every other cycle is no drift; the
  // same swing around 6 % is.
  for (const long double mean : {0.0L, 0.06L}) {
    watch.Start();
    TWatchEvent last = TWatchEvent::None;
    for (std::int32_t cycle = 1; cycle <= 200 && last == TWatchEvent::None; ++cycle) {
      SetEnergies(1, mean + (cycle % 2 ? 0.3L : -0.3L));
      last = Cycle(cycle, 0);
    }
    EXPECT_EQ(last, mean > 0 ? TWatchEvent::EnergyDrift : TWatchEvent::None) << mean;
  }

  // A limit of its own, and off.
  for (const long double own : {2.0L, 0.0L}) {
    watch.SetEnergyLimit(own);
    watch.Start();
    TWatchEvent last = TWatchEvent::None;
    for (std::int32_t cycle = 1; cycle <= FirstEnergyCycle; ++cycle) {
      SetEnergies(1, 0.03L);
      last = Cycle(cycle, 0);
    }
    EXPECT_EQ(last, own > 0 ? TWatchEvent::EnergyDrift : TWatchEvent::None) << own;
  }
}

TEST_F(WatchdogTest, TheWallsSupplyIsNoError) {
  // The walls supply 10 (ten times the kinetic energy) in cycle 120, after
  // its energies were counted; from cycle 121 the total holds it.
  watch.Start();
  for (std::int32_t cycle = 1; cycle <= 200; ++cycle) {
    const long double supplied = cycle >= 120 ? 10 : 0;
    SetEnergies(1, cycle > 120 ? 10 : 0, supplied);
    ASSERT_EQ(Cycle(cycle, 0), TWatchEvent::None) << cycle;
    if (cycle >= FirstEnergyCycle) {
      ASSERT_EQ(watch.EnergyError(), 0) << cycle;
    }
  }
}

TEST_F(WatchdogTest, AStepBelowAMillionthOfTheBaseStepHasCollapsed) {
  StartDeltaTime = 1e-13L;
  const struct {
    const char* name;
    long double base, step;
    TWatchEvent expected;
  } cases[] = {
      {"the base step", 1e-13L, 1e-13L, TWatchEvent::None},
      {"a short adaptive step", 1e-13L, 2e-19L, TWatchEvent::None},
      {"collapsed", 1e-13L, 9e-20L, TWatchEvent::CollapsedStep},
      {"as after a runaway", 1e-13L, 1.7e-51L, TWatchEvent::CollapsedStep},
      {"none at all", 1e-13L, 0, TWatchEvent::CollapsedStep},
      {"a base step of 0: no rule", 0, 0, TWatchEvent::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartDeltaTime = c.base;
    CurrentDeltaTime = c.step;
    watch.Start();
    EXPECT_EQ(Cycle(3, 0), c.expected);
  }

  // Its own interval: after a runaway in the same cycle, in the next one.
  StartDeltaTime = 1e-13L;
  CurrentDeltaTime = 1e-30L;
  watch.Start();
  EXPECT_EQ(Cycle(3, 0.5L), TWatchEvent::Runaway);
  EXPECT_EQ(Cycle(4, 0.5L), TWatchEvent::CollapsedStep);
  EXPECT_EQ(Cycle(5, 0.5L), TWatchEvent::None);
  EXPECT_EQ(Cycle(1004, 0.5L), TWatchEvent::Runaway);
  EXPECT_EQ(Cycle(1005, 0.5L), TWatchEvent::CollapsedStep);
}

TEST_F(WatchdogTest, TheCheckLeavesTheFloatingPointFlagsAsTheyWere) {
  // No kinetic energy: the error divides by zero. A flag the run raised
  // before stays raised.
  SetEnergies(0, 1);
  watch.Start();
  for (const int raised : {0, FE_OVERFLOW}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised) std::feraiseexcept(raised);
    Cycle(2, 0);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), raised);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(WatchdogTest, AnOverflowingThresholdTurnsTheRuleOff) {
  ConstR0 = 1e4000L;
  watch.Start();
  CurrentMaxShiftSquare = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(watch.Check(2), TWatchEvent::None);
}

}  // namespace
