#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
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
    ConstL = 100;
  }
};

/// Whether a molecule takes part in the count: a position that is a number,
/// in the vessel's region as the walls judge an escape.
bool InVessel(const TAtomRec& a) {
  return std::isfinite(a.X) && std::isfinite(a.Y) && a.X >= -ConstL && a.Y >= -ConstL &&
         a.X <= 2 * ConstL && a.Y <= 2 * ConstL;
}

/// Cluster sizes per molecule by comparing every pair.
std::vector<std::int32_t> SizesByEveryPair(long double link) {
  const std::int32_t n = ConstN;
  std::vector<std::int32_t> label(n + 1);
  std::iota(label.begin(), label.end(), 0);
  auto root = [&](std::int32_t k) {
    while (label[k] != k) k = label[k] = label[label[k]];
    return k;
  };
  for (std::int32_t i = 1; i <= n && link > 0; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) {
      if (!InVessel(Atoms[i]) || !InVessel(Atoms[j])) continue;
      const long double dx = Atoms[i].X - Atoms[j].X, dy = Atoms[i].Y - Atoms[j].Y;
      if (dx * dx + dy * dy < link * link) label[root(i)] = root(j);
    }
  std::vector<std::int32_t> size(n + 1, 0), sizeOf(n + 1, 0);
  for (std::int32_t k = 1; k <= n; ++k) ++size[root(k)];
  for (std::int32_t k = 1; k <= n; ++k) sizeOf[k] = size[root(k)];
  return sizeOf;
}

/// The count against every pair's: each molecule's part, the largest
/// cluster, the number of clusters and the molecules outside.
void ExpectSameAsEveryPair(long double link, const std::string& name) {
  const std::vector<std::int32_t> sizes = SizesByEveryPair(link);
  std::int32_t largest = 0, outside = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    largest = std::max(largest, sizes[k]);
    outside += !InVessel(Atoms[k]);
  }
  for (std::int32_t minSize : {1, 2, 5, 20}) {
    const TClusterCount count = CountClusters(link, minSize);
    std::int32_t condensed = 0;
    for (std::int32_t k = 1; k <= ConstN; ++k) {
      condensed += sizes[k] >= minSize;
      ASSERT_EQ(count.InCondensed[k], sizes[k] >= minSize)
          << name << ", least size " << minSize << ", molecule " << k;
    }
    EXPECT_EQ(count.Largest, largest) << name;
    EXPECT_EQ(count.Condensed, condensed) << name;
    EXPECT_EQ(count.Rest, ConstN - condensed) << name;
    EXPECT_EQ(count.Outside, outside) << name;
  }
  // Clusters by the sizes: a cluster of s molecules gives s sizes of s.
  long double sum = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k) sum += 1.0L / sizes[k];
  EXPECT_EQ(CountClusters(link, 1).Clusters, std::lround(static_cast<double>(sum))) << name;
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

TEST_F(Clusters, EdgesOfTheGridAndOfTheVesselAsEveryPairFindsThem) {
  // The grid's cells are 1 / 1.5 of the linking distance wide: molecules on
  // cell borders, pairs just inside and just outside the distance along the
  // axes and the diagonals, and molecules between the vessel and the edge of
  // its region (a molecule the walls have not yet mirrored back) or just
  // beyond that edge (escaped).
  std::vector<std::pair<long double, long double>> points;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 3; ++j) points.push_back({10 + i * 1.0L, 10 + j * 1.0L});
  for (long double d : {1.4999L, 1.5L, 1.5001L}) {
    points.push_back({40, 40}), points.push_back({40 + d, 40});
    points.push_back({40, 60}),
        points.push_back({40 + d / std::sqrt(2.0L), 60 + d / std::sqrt(2.0L)});
    points.push_back({70, 70}), points.push_back({70 - 2 * d / 3, 70 + 2 * d / 3});
  }
  for (long double x : {-100.0L, -99.0L, -0.5L, 0.0L, 100.0L, 100.5L, 199.0L, 200.0L, 200.0001L})
    points.push_back({x, 50}), points.push_back({x + 1, 50});
  points.push_back({-100.0001L, -100}), points.push_back({-100.0001L, -99});
  Atoms.assign(points.size() + 1, TAtomRec{});
  ConstN = static_cast<std::int32_t>(points.size());
  for (std::size_t k = 0; k < points.size(); ++k)
    Atoms[k + 1].X = points[k].first, Atoms[k + 1].Y = points[k].second;
  ExpectSameAsEveryPair(1.5L, "edges");
}

TEST_F(Clusters, HostileStatesCountAsEveryPairDoesWithoutAThrow) {
  // States no run should reach but a broken one can: a crowd in one spot,
  // molecules escaped far away, to the largest numbers, to infinities or to
  // no number at all; the escaped ones stand alone and the rest count as
  // ever. A vessel beyond a third of the largest number still counts.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  struct Case {
    const char* name;
    std::int32_t n;
    std::vector<std::pair<long double, long double>> odd;  // put on the first molecules
    long double vessel = 100;
    bool oneSpot = false;
  };
  const Case cases[] = {
      {"every molecule in one spot", 1500, {}, 100, true},
      {"one spot and escaped molecules", 500, {{1e9L, 1e9L}, {-LDBL_MAX, 50}}, 100, true},
      {"escaped far away", 400, {{1e9L, 50}, {1e9L + 1, 50}, {50, -1e30L}}},
      {"at the largest numbers",
       400,
       {{LDBL_MAX, 50},
        {-LDBL_MAX, 50},
        {50, LDBL_MAX},
        {LDBL_MAX, LDBL_MAX},
        {-LDBL_MAX, -LDBL_MAX}}},
      {"at infinities and no number",
       400,
       {{INFINITY, 50}, {-INFINITY, 50}, {50, -INFINITY}, {NAN, 50}, {NAN, NAN}, {INFINITY, NAN}}},
      {"a vessel at the largest number",
       400,
       {{LDBL_MAX, LDBL_MAX}, {LDBL_MAX, LDBL_MAX}, {-LDBL_MAX / 2, 0}, {-LDBL_MAX / 2, 1}, {0, 0}},
       LDBL_MAX},
  };
  for (const Case& c : cases) {
    ConstL = c.vessel;
    Atoms.assign(c.n + 1, TAtomRec{});
    ConstN = c.n;
    for (std::int32_t k = 1; k <= c.n; ++k) {
      Atoms[k].X = c.oneSpot ? 50 : unit(random) * 24;
      Atoms[k].Y = c.oneSpot ? 50 : unit(random) * 24;
    }
    for (std::size_t i = 0; i < c.odd.size(); ++i)
      Atoms[i + 1].X = c.odd[i].first, Atoms[i + 1].Y = c.odd[i].second;
    ExpectSameAsEveryPair(1.5L, c.name);
  }
  ConstL = 100;
  Atoms.assign(3001, TAtomRec{});
  ConstN = 3000;
  for (std::int32_t k = 1; k <= ConstN; ++k) Atoms[k].X = Atoms[k].Y = 50;
  EXPECT_EQ(CountClusters().Clusters, 1);
  EXPECT_EQ(CountClusters().Largest, 3000);
}

TEST_F(Clusters, AnyLinkingDistanceCountsAsEveryPairDoes) {
  // None (zero, negative, no number), one whose square underflows or
  // overflows, ones so small or so large against the vessel that the grid
  // cannot use its finest cells, and infinity; the layout holds molecules in
  // the same place, close pairs and a spread.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  Atoms.assign(301, TAtomRec{});
  ConstN = 300;
  for (std::int32_t k = 1; k <= ConstN; ++k)
    Atoms[k].X = unit(random) * 90, Atoms[k].Y = unit(random) * 90;
  for (std::int32_t k = 1; k <= 20; ++k) Atoms[k + 20] = Atoms[k];
  for (std::int32_t k = 41; k <= 60; ++k)
    Atoms[k + 20].X = Atoms[k].X + 1e-20L, Atoms[k + 20].Y = Atoms[k].Y;
  const struct {
    const char* name;
    long double link;
  } links[] = {
      {"zero", 0},         {"negative", -1},      {"no number", NAN}, {"1e-2470", 1e-2470L},
      {"1e-30", 1e-30L},   {"1e-19", 1e-19L},     {"3", 3},           {"1e30", 1e30L},
      {"1e2470", 1e2470L}, {"infinite", INFINITY}};
  for (const auto& l : links) ExpectSameAsEveryPair(l.link, l.name);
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

TEST_F(ClustersOfARun, StatesOfARunCountAsEveryPairDoes) {
  // The opening block as it starts to move, and a hot fluid over the whole
  // vessel.
  DravikTestSupport::StartOpeningRun(400, 0.2L, 1);
  for (int i = 0; i < 3; ++i) {
    ExpectSameAsEveryPair(DefaultLinkDistance * ConstR0, "block, snapshot " + std::to_string(i));
    DravikTestSupport::RunCycles(40);
  }
  DravikTestSupport::StartFluid(400, 1.2L, 60, 0);
  for (int i = 0; i < 3; ++i) {
    ExpectSameAsEveryPair(DefaultLinkDistance * ConstR0, "fluid, snapshot " + std::to_string(i));
    DravikTestSupport::RunCycles(20);
  }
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
