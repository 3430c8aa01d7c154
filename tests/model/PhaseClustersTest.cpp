#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "model/PhaseClusters.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/RunStates.h"

using namespace DravikCore;

namespace {

class Clusters : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstR0 = 1;
    ConstM = 2;
    ConstK = 1;
  }
};

/// Cluster sizes per molecule by comparing every pair.
std::vector<std::int32_t> SizesByEveryPair(long double link) {
  const std::int32_t n = ConstN;
  std::vector<std::int32_t> label(n + 1);
  std::iota(label.begin(), label.end(), 0);
  auto root = [&](std::int32_t k) {
    while (label[k] != k) k = label[k];
    return k;
  };
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) {
      const long double dx = Atoms[i].X - Atoms[j].X, dy = Atoms[i].Y - Atoms[j].Y;
      if (dx * dx + dy * dy < link * link) label[root(i)] = root(j);
    }
  std::vector<std::int32_t> size(n + 1, 0), sizeOf(n + 1, 0);
  for (std::int32_t k = 1; k <= n; ++k) ++size[root(k)];
  for (std::int32_t k = 1; k <= n; ++k) sizeOf[k] = size[root(k)];
  return sizeOf;
}

TEST_F(Clusters, LinkedOnlyWhenCloserThanTheLinkingDistance) {
  struct Case {
    const char* name;
    long double distance;
    std::int32_t largest;
  };
  const Case cases[] = {{"closer", 1.49L, 2}, {"exactly at it", 1.5L, 1}, {"farther", 1.51L, 1}};
  for (const Case& c : cases) {
    PlaceMolecules({{10, 10}, {10 + c.distance, 10}});
    EXPECT_EQ(CountClusters().Largest, c.largest) << c.name;
  }
}

TEST_F(Clusters, TheGridFindsWhatEveryPairFinds) {
  // Uniform fluids of several densities, a dense clump far from a lone
  // molecule (the grid's cells then grow past the linking distance), and a
  // chain that crosses many cells, each against the plain pair comparison.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Layout {
    const char* name;
    std::int32_t n;
    long double side;
  };
  const Layout layouts[] = {{"sparse", 400, 60},
                            {"near percolation", 400, 24},
                            {"dense", 300, 12},
                            {"clump and a far molecule", 300, 10}};
  for (const Layout& layout : layouts) {
    Atoms.assign(layout.n + 1, TAtomRec{});
    ConstN = layout.n;
    for (std::int32_t k = 1; k <= layout.n; ++k)
      Atoms[k].X = unit(random) * layout.side, Atoms[k].Y = unit(random) * layout.side;
    if (layout.name[0] == 'c') Atoms[layout.n].X = Atoms[layout.n].Y = 1e9L;
    const std::vector<std::int32_t> sizes = SizesByEveryPair(1.5L);
    for (std::int32_t minSize : {1, 2, 5, 20}) {
      const TClusterCount count = CountClusters(1.5L, minSize);
      std::int32_t largest = 0, condensed = 0;
      for (std::int32_t k = 1; k <= layout.n; ++k) {
        largest = std::max(largest, sizes[k]);
        condensed += sizes[k] >= minSize;
        EXPECT_EQ(count.InCondensed[k], sizes[k] >= minSize) << layout.name << " molecule " << k;
      }
      EXPECT_EQ(count.Largest, largest) << layout.name;
      EXPECT_EQ(count.Condensed, condensed) << layout.name;
      EXPECT_EQ(count.Rest, layout.n - condensed) << layout.name;
    }
  }
  // A chain 1.4 apart along a diagonal: one cluster.
  Atoms.assign(101, TAtomRec{});
  ConstN = 100;
  for (std::int32_t k = 1; k <= 100; ++k) Atoms[k].X = Atoms[k].Y = k * 1.4L / std::sqrt(2.0L);
  EXPECT_EQ(CountClusters().Largest, 100);
  EXPECT_EQ(CountClusters().Clusters, 1);
}

TEST_F(Clusters, PartsTakeTheirMoleculesKineticEnergies) {
  // A tight group of five (condensed), a pair and a lone molecule (the rest),
  // and one whose position is no number, alone.
  PlaceMolecules({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {20, 20}, {21, 20}, {40, 0}, {NAN, 0}});
  for (std::int32_t k = 1; k <= 9; ++k) Atoms[k].VX = k;
  const TClusterCount count = CountClusters();
  EXPECT_EQ(count.Clusters, 4);
  EXPECT_EQ(count.Largest, 5);
  EXPECT_EQ(count.Condensed, 5);
  EXPECT_EQ(count.Rest, 4);
  // ek = m v^2 / 2 with m = 2: v^2.
  EXPECT_EQ(count.CondensedEk, 1 + 4 + 9 + 16 + 25);
  EXPECT_EQ(count.RestEk, 36 + 49 + 64 + 81);
  EXPECT_EQ(count.CondensedTemperature(), 55.0L / 5);
  EXPECT_EQ(count.RestTemperature(), 230.0L / 4);
  ConstN = 0;
  EXPECT_EQ(CountClusters().Clusters, 0);
  EXPECT_EQ(CountClusters().RestTemperature(), 0);
}

class ClustersOfARun : public DravikTest::ModelTest {};

TEST_F(ClustersOfARun, TheOpeningBlockStaysOneCluster) {
  DravikTestSupport::StartOpeningRun(1000, 0.2L, 1);
  EXPECT_EQ(CountClusters().Largest, ConstN);
  DravikTestSupport::RunCycles(300);
  EXPECT_GE(CountClusters().Largest, 990);
}

TEST_F(ClustersOfARun, AHotFluidHasOnlySmallClusters) {
  // The opening molecules spread over the vessel at T* = 1.2, above the
  // critical point: held there, then 40 snapshots ten cycles apart.
  DravikTestSupport::StartFluid(1000, 1.2L, 300, 0);
  std::int32_t largest = 0;
  long double temperature = 0;
  for (int i = 0; i < 40; ++i) {
    DravikTestSupport::RunCycles(10);
    largest = std::max(largest, CountClusters().Largest);
    temperature += DravikTestSupport::ReducedTemperature() / 40;
  }
  ASSERT_GE(temperature, 1);
  EXPECT_LE(largest, 50);
}

TEST_F(ClustersOfARun, ClustersSplitAFluidAtOneTemperatureWhereTheRuleDoesNot) {
  // A fluid at T* = 0.7 (400 molecules at the opening mean density), held
  // there, then 300 snapshots ten cycles apart; a part's temperature is its
  // molecules' kinetic energy summed over the snapshots over their count.
  // The clusters pick molecules by place alone, so both parts share the
  // temperature up to noise: clusters live for hundreds of cycles, and long
  // runs differ from 1 by up to 5 %. The rule picks the fast molecules as
  // gas, whose temperature is a third or more above the whole's.
  DravikTestSupport::StartFluid(400, 0.7L, 1000, 0);
  long double condensedEk = 0, restEk = 0, condensed = 0, rest = 0, temperature = 0;
  long double gasEk = 0, gas = 0, allEk = 0;
  for (int i = 0; i < 300; ++i) {
    DravikTestSupport::RunCycles(10);
    const TClusterCount count = CountClusters();
    condensedEk += count.CondensedEk, restEk += count.RestEk;
    condensed += count.Condensed, rest += count.Rest;
    gasEk += CurrentPhase2Ek, gas += CurrentPhase2Count, allEk += CurrentFullEk;
    temperature += DravikTestSupport::ReducedTemperature() / 300;
  }
  ASSERT_GE(temperature, 0.65L);
  ASSERT_GT(condensed, 0);
  ASSERT_GT(rest, 0);
  ASSERT_GT(gas, 0);
  const long double clusters = (condensedEk / condensed) / (restEk / rest);
  EXPECT_NEAR(static_cast<double>(clusters), 1, 0.1);
  const long double rule = (gasEk / gas) / (allEk / (300.0L * ConstN));
  EXPECT_GT(rule, 1.2L);
}

}  // namespace
