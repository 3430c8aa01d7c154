/*
 * Checks the two-dimensional Maxwell speed law, in which the share of speeds below v is 1 -
 * exp(-v² / (2 kT/m)), and the statistics and histogram built on it. The first tests use samples
 * computed from the law, so their expected figures can be worked out by hand. Two later ones
 * advance a run, collect its speeds from the shared model state with CurrentSpeeds and pass them
 * to SpeedStatistics, with wider bounds because those speeds scatter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/SpeedDistribution.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/RunStates.h"

using namespace DravikCore;

namespace {

/// n speeds at the midpoints of n equal shares of the law: the sample that
/// follows the law most closely.
std::vector<long double> LawQuantiles(std::int32_t n, long double kTOverM) {
  std::vector<long double> speeds;
  for (std::int32_t i = 0; i < n; ++i) {
    // The half step keeps the share strictly between 0 and 1, so the logarithm below stays finite.
    // With n = 2 and kT/m = 1 the shares are 0.25 and 0.75 and the speeds 0.759 and 1.665.
    const long double share = (i + 0.5L) / n;
    speeds.push_back(std::sqrt(-2 * kTOverM * std::log1p(-share)));
  }
  return speeds;
}

TEST(SpeedLaw, DensityIntegratesToTheShareAndVarianceIsTwoMinusHalfPi) {
  for (long double kTOverM : {1.0L, 3.7e7L}) {
    // The density summed by the trapezoid rule up to u gives the share
    // below u.
    const long double top = 4 * std::sqrt(kTOverM), du = top / 4000;
    long double integral = 0;
    for (int i = 0; i < 4000; ++i)
      integral +=
          (MaxwellSpeedDensity(i * du, kTOverM) + MaxwellSpeedDensity((i + 1) * du, kTOverM)) / 2 *
          du;
    EXPECT_NEAR(static_cast<double>(integral), static_cast<double>(MaxwellSpeedShare(top, kTOverM)),
                1e-6);
    // The top is 4 sqrt(kT/m), so v² / (2 kT/m) is 16 / 2 = 8 at both temperatures.
    EXPECT_NEAR(static_cast<double>(MaxwellSpeedShare(top, kTOverM)), 1 - std::exp(-8.0), 1e-15);

    std::vector<long double> speeds = LawQuantiles(1000, kTOverM);
    const TSpeedStats own = SpeedStatistics(speeds);
    EXPECT_EQ(own.Count, 1000);
    EXPECT_NEAR(static_cast<double>(own.KTOverM / kTOverM), 1, 0.01);
    // Midpoint quantiles lie half a step, 0.5 / 1000, from their law; the extra 1e-3 leaves room
    // for the temperature being taken from the sample itself.
    EXPECT_LE(own.KsDistance, 0.5L / 1000 + 1e-3L);
    EXPECT_NEAR(static_cast<double>(own.VarianceRatio), static_cast<double>(MaxwellVarianceRatio()),
                0.005);
  }
  EXPECT_NEAR(static_cast<double>(MaxwellVarianceRatio()), 0.4292, 1e-4);
}

TEST(SpeedLaw, DistanceFromTheLawAtAnotherTemperature) {
  // Speeds of a law half as hot again, measured against the cooler law: the
  // two distribution functions differ by up to 0.148.
  std::vector<long double> speeds = LawQuantiles(1000, 1.5L);
  // With u = exp(-v² / 6) the gap is u² - u³, greatest at u = 2/3, where it is 4/27 = 0.148.
  EXPECT_NEAR(static_cast<double>(SpeedStatistics(speeds, 1).KsDistance), 0.148, 0.003);
  std::vector<long double> none;
  EXPECT_EQ(SpeedStatistics(none).KsDistance, 1);
  std::vector<long double> resting(5, 0.0L);
  EXPECT_EQ(SpeedStatistics(resting).KTOverM, 0);
  EXPECT_EQ(SpeedStatistics(resting).KsDistance, 1);
}

TEST(SpeedHistogramBins, EachSpeedInItsBinAndTheFastestInTheLast) {
  struct Case {
    const char* name;
    long double speed;
    std::size_t bin;
  };
  const Case cases[] = {
      {"rest", 0, 0},
      {"inside the first", 0.24L, 0},
      {"a bin's lower edge", 0.25L, 1},
      {"inside the last", 9.9L, 39},
      {"at the top", 10, 39},
      {"beyond the top", 50, 39},
  };
  for (const Case& c : cases) {
    // A bin is 10 / 40 = 0.25 wide: 9.9 / 0.25 = 39.6 falls in bin 39, while 10 would give 40, one
    // past the end, and is counted in 39 instead.
    const TSpeedHistogram h = SpeedHistogram({c.speed}, 10, 40);
    EXPECT_EQ(h.Counts[c.bin], 1) << c.name;
    EXPECT_EQ(h.Total, 1) << c.name;
  }
  // Densities integrate to 1 over the range.
  const TSpeedHistogram h = SpeedHistogram(LawQuantiles(500, 1), HistogramTop(1, 0), 40);
  long double sum = 0;
  for (std::size_t i = 0; i < h.Counts.size(); ++i) sum += h.Density(i) * h.BinWidth();
  EXPECT_NEAR(static_cast<double>(sum), 1, 1e-12);
  // A fastest speed above the law's own top raises the top. With nothing moving the top is 1, so
  // the bins keep a width above zero.
  EXPECT_EQ(HistogramTop(1, 7), 7);
  EXPECT_EQ(HistogramTop(0, 0), 1);
}

class SpeedsOfARun : public DravikTest::ModelTest {};

TEST_F(SpeedsOfARun, OneSpikeAtTheStartThenTheLawWithinAHundredCycles) {
  for (long double startEk : {0.2L, 0.6L}) {
    DravikTestSupport::StartOpeningRun(1000, startEk, 1);
    std::vector<long double> speeds;
    CurrentSpeeds(speeds);
    ASSERT_EQ(speeds.size(), static_cast<std::size_t>(ConstN));
    TSpeedStats stats = SpeedStatistics(speeds);
    const TSpeedHistogram opening =
        SpeedHistogram(speeds, HistogramTop(stats.KTOverM, speeds.back()), 40);
    EXPECT_EQ(*std::max_element(opening.Counts.begin(), opening.Counts.end()), ConstN) << startEk;

    DravikTestSupport::RunCycles(100);
    CurrentSpeeds(speeds);
    stats = SpeedStatistics(speeds);
    EXPECT_LE(stats.KsDistance, 0.045L) << startEk;
  }
}

TEST_F(SpeedsOfARun, SteadyStateFollowsTheLawWithinSamplingNoise) {
  // The opening block once its speeds have mixed: 40 snapshots ten cycles
  // apart.
  DravikTestSupport::StartOpeningRun(1000, 0.2L, 1);
  DravikTestSupport::RunCycles(200);
  long double ks = 0, variance = 0;
  std::vector<long double> speeds;
  for (int i = 0; i < 40; ++i) {
    DravikTestSupport::RunCycles(10);
    CurrentSpeeds(speeds);
    const TSpeedStats stats = SpeedStatistics(speeds);
    ks += stats.KsDistance / 40;
    variance += stats.VarianceRatio / 40;
  }
  // For 1000 independent speeds and a fixed law the mean distance is about 0.87 / sqrt(1000) =
  // 0.027.
  EXPECT_LE(ks, 0.030L);
  EXPECT_NEAR(static_cast<double>(variance), 0.429, 0.01);
}

TEST_F(SpeedsOfARun, APickTakesOnlyItsMolecules) {
  PlaceMolecules({{0, 0}, {1, 0}, {2, 0}});
  Atoms[1].VX = 3, Atoms[1].VY = 4;
  Atoms[2].VX = 1;
  Atoms[3].VY = NAN;  // no number: no speed
  std::vector<long double> speeds;
  CurrentSpeeds(speeds);
  EXPECT_EQ(speeds, (std::vector<long double>{5, 1}));
  // Entries go by molecule number, from 1, so entry 0 stands for no molecule. This picks 2 and 3;
  // 3 has no speed, which leaves the 1 of molecule 2. The second call replaces the old contents of
  // speeds.
  const std::vector<std::uint8_t> pick = {0, 0, 1, 1};
  CurrentSpeeds(speeds, &pick);
  EXPECT_EQ(speeds, (std::vector<long double>{1}));
}

}  // namespace
