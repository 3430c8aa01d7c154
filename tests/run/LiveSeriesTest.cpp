#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "model/DravikCore.h"
#include "run/Indicators.h"
#include "run/LiveSeries.h"
#include "tests/support/ModelTest.h"
#include "tests/support/RunStates.h"

using namespace DravikCore;
using DravikRun::TLiveSeries;
using DravikRun::TSeries;
using DravikRun::TWallWindow;

namespace {

class LiveSeriesTest : public DravikTestSupport::TModelTest {
 protected:
  /// A model of a few resting molecules whose globals a test sets by hand.
  static void SmallModel() {
    ConstN = 4;
    ConstU0 = ConstK = ConstM = ConstL = ConstR0 = 1;
    Atoms.assign(5, TAtomRec{});
    for (std::int32_t k = 1; k <= 4; ++k) Atoms[k].X = 3.0L * k, Atoms[k].VX = k;
    StartFullE = -1;
  }
};

TEST_F(LiveSeriesTest, BoundsFollowEveryValueAndLongHistoriesThinOut) {
  TSeries series;
  for (long double v : {3.0L, static_cast<long double>(NAN), -2.0L, 7.0L, 1.0L}) series.Append(v);
  EXPECT_EQ(series.Values.size(), 5u);
  EXPECT_EQ(series.Min, -2);
  EXPECT_EQ(series.Max, 7);
  TSeries none;
  none.Append(NAN);
  EXPECT_FALSE(none.Any);

  // At most 8 samples: the history halves and the stride doubles; the kept
  // samples stay evenly spaced from the first cycle on, and the bounds
  // cover every value sampled, dropped ones too.
  SmallModel();
  TLiveSeries live(8);
  live.RunSetUp();
  for (CurrentCycles = 1; CurrentCycles <= 100; ++CurrentCycles) {
    CurrentTime = CurrentCycles;
    CurrentFullEk = CurrentCycles == 2 ? 1000 : 1;  // sampled, then dropped
    live.CycleDone();
    EXPECT_LT(live.Samples(), 8u);
  }
  const TSeries& time = live.Series(DravikRun::LiveTime);
  EXPECT_EQ(time.Values.front(), 1);
  EXPECT_EQ(time.Max, time.Values.back());
  EXPECT_GT(time.Values.back(), 100 - live.Stride());
  EXPECT_EQ(live.Series(DravikRun::LiveKineticEnergy).Max, 250);  // 1000 / (4 * 1)
  EXPECT_EQ(live.Stride(), 16);
  for (std::size_t i = 1; i < time.Values.size(); ++i)
    EXPECT_EQ(time.Values[i] - time.Values[i - 1], 16) << i;
  // A new run starts empty.
  live.RunSetUp();
  EXPECT_EQ(live.Samples(), 0u);
  EXPECT_EQ(live.Stride(), 1);
}

TEST_F(LiveSeriesTest, WallPressureOverTheLastCyclesOfTheWindow) {
  ConstL = 2;
  TWallWindow window(3);
  EXPECT_EQ(window.Pressure(), 0);
  window.Add(0, 0);  // the first cycle: a step of 0
  EXPECT_EQ(window.Pressure(), 0);
  window.Add(8, 1);
  window.Add(16, 2);
  EXPECT_EQ(window.Pressure(), 24.0L / (2 * 4 * 2));
  window.Add(4, 4);  // the first cycle leaves: cycles over times 0..4
  EXPECT_EQ(window.Pressure(), 28.0L / (4 * 4 * 2));
  window.Add(0, 5);  // now over times 1..5
  EXPECT_EQ(window.Pressure(), 20.0L / (4 * 4 * 2));
}

TEST_F(LiveSeriesTest, MeasuresOnlyWhileSomeoneLooksEveryFewCycles) {
  SmallModel();
  TLiveSeries live;
  live.SetMeasureEvery(5);
  live.RunSetUp();
  std::vector<std::int32_t> measured;
  for (CurrentCycles = 1; CurrentCycles <= 20; ++CurrentCycles) {
    live.SetMeasuring(CurrentCycles > 6);
    const std::int32_t before = live.MeasuredCycle();
    live.CycleDone();
    if (live.MeasuredCycle() != before) measured.push_back(CurrentCycles);
    const long double largest = live.Latest()[DravikRun::LiveLargestCluster];
    EXPECT_EQ(std::isnan(largest), CurrentCycles <= 6) << CurrentCycles;
  }
  EXPECT_EQ(measured, (std::vector<std::int32_t>{7, 12, 17}));
  // Molecules 3 apart, none linked; speeds 1 to 4.
  EXPECT_EQ(live.Clusters().Largest, 1);
  EXPECT_EQ(live.Speeds(), (std::vector<long double>{1, 2, 3, 4}));
  EXPECT_EQ(live.Latest()[DravikRun::LiveRestTemperature], (1 + 4 + 9 + 16) / 2.0L / 4);
}

TEST_F(LiveSeriesTest, LeavesTheFloatingPointFlagsAsItFoundThem) {
  // No molecules: every per-molecule number divides by zero, quietly.
  TLiveSeries live;
  live.SetMeasuring(true);
  live.RunSetUp();
  for (int raised : {0, FE_DIVBYZERO}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised) std::feraiseexcept(raised);
    CurrentCycles = 1;
    live.CycleDone();
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), raised);
    EXPECT_TRUE(std::isnan(live.Latest()[DravikRun::LiveKineticEnergy]));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

/// Cycles of the run's model part with the series told after each, as the
/// run controller tells its observers; `delivered` gets, per cycle, the
/// momentum the walls took as the velocities before and after them show.
void ObservedCycles(TLiveSeries& live, std::int32_t cycles, std::vector<long double>* delivered) {
  std::vector<std::pair<long double, long double>> before;
  const auto keepVelocities = [&] {
    before.clear();
    for (std::int32_t k = 1; k <= ConstN; ++k) before.emplace_back(Atoms[k].VX, Atoms[k].VY);
  };
  const auto cycleDone = [&] {
    if (delivered) {
      long double momentum = 0;
      for (std::int32_t k = 1; k <= ConstN; ++k)
        momentum += ConstM * (std::fabs(Atoms[k].VX - before[k - 1].first) +
                              std::fabs(Atoms[k].VY - before[k - 1].second));
      delivered->push_back(momentum);
    }
    live.CycleDone();
  };
  DravikTestSupport::RunCycles(cycles, keepVelocities, cycleDone);
}

TEST_F(LiveSeriesTest, WindowPressureIsTheMomentumTheWallsTook) {
  // A hot gas of 200 molecules beating on the walls; the window holds the
  // last 4000 cycles.
  DravikTestSupport::StartOpeningRun(200, 2, 1);
  TLiveSeries live(20000, 4000);
  live.RunSetUp();
  std::vector<long double> delivered;
  ObservedCycles(live, 5000, &delivered);
  long double momentum = 0;
  for (std::size_t i = delivered.size() - 4000; i < delivered.size(); ++i) momentum += delivered[i];
  ASSERT_GT(momentum, 0);
  // The trajectory's time over the window: 4000 base steps.
  const long double expected = momentum / (4000 * StartDeltaTime * 4 * ConstL);
  const long double pressure = live.Latest()[DravikRun::LiveWindowPressure];
  EXPECT_NEAR(static_cast<double>(pressure / expected), 1, 0.1);
}

TEST_F(LiveSeriesTest, EnergyErrorAgainstTheMeanKineticEnergy) {
  // Near a start energy of 0.774 the start's total energy crosses zero, and
  // the error against it grows without bound; against the mean kinetic
  // energy it stays what the integration really loses or gains.
  DravikTestSupport::StartOpeningRun(1000, 0.77L, 1);
  TLiveSeries live;
  live.RunSetUp();
  ObservedCycles(live, 300, nullptr);
  const long double error = live.Latest()[DravikRun::LiveEnergyError];
  const long double indicator = DravikRun::EnergyErrorPercent();
  EXPECT_GT(error, 0.1L);
  EXPECT_LT(error, 5);
  EXPECT_GT(indicator, 10 * error);
}

}  // namespace
