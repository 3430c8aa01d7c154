#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/EnergyAccounting.h"
#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;

namespace {

class EnergyAccounting : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstR0 = 1;
    ConstU0 = 1;
    ConstM = 2;
    CurrentCycles = 1;
  }
};

TEST_F(EnergyAccounting, RestAtR0IsUnboundAndEqualityIsUnbound) {
  // Potential 0 and kinetic energy 0: 0 < 0 fails, so unbound.
  PlaceMolecules({{0, 0}, {1, 0}});
  CountEnergies();
  EXPECT_EQ(CurrentFullEp, 0);
  EXPECT_EQ(Atoms[1].FreeSteps, 1);
  EXPECT_EQ(Atoms[2].FreeSteps, 1);

  // Kinetic energy exactly minus the potential energy: unbound as well.
  // At r = 2 r0 the potential is exactly -63/4096 U0; a mass of 63/2048
  // and a unit speed give exactly that kinetic energy.
  PlaceMolecules({{0, 0}, {2, 0}});
  ConstM = 63.0L / 2048;
  Atoms[1].VX = 1;
  ASSERT_EQ(PairPotential(2), -63.0L / 4096);
  ASSERT_EQ(Atoms[1].VX * Atoms[1].VX * ConstM / 2, 63.0L / 4096);
  CountEnergies();
  EXPECT_EQ(Atoms[1].FreeSteps, 1);
  EXPECT_EQ(Atoms[2].FreeSteps, 0);  // at rest, bound
}

TEST_F(EnergyAccounting, GasAfterMoreThanAHundredUnboundPasses) {
  PlaceMolecules({{0, 0}, {50, 0}});
  Atoms[1].VX = 1;
  Atoms[2].VX = 1;
  for (int pass = 1; pass <= 101; ++pass) {
    CountEnergies();
    EXPECT_EQ(Atoms[1].FreeSteps, pass);
    const bool gas = pass > 100;
    EXPECT_EQ(CurrentPhase2Count, gas ? 2 : 0) << pass;
    EXPECT_EQ(CurrentPhase1Count, gas ? 0 : 2) << pass;
  }
  EXPECT_EQ(CurrentPhase2Ek, CurrentFullEk);
  // One bound pass makes it liquid again.
  Atoms[1].VX = Atoms[2].VX = 0;
  Atoms[2].X = std::pow(2.0L, 1.0L / 6);
  CountEnergies();
  EXPECT_EQ(Atoms[1].FreeSteps, 0);
  EXPECT_EQ(CurrentPhase1Count, 2);
}

TEST_F(EnergyAccounting, SumsOverAMixedSystem) {
  PlaceMolecules({{0, 0}, {1.1L, 0}, {0.5L, 1.0L}, {30, 30}});
  Atoms[1].VX = 0.1L;
  Atoms[2].VY = -0.2L;
  Atoms[4].VX = 3, Atoms[4].VY = 4;
  Atoms[4].FreeSteps = 100;  // its next unbound pass makes it gas
  CountEnergies();
  EXPECT_EQ(CurrentPhase1Count + CurrentPhase2Count, ConstN);
  EXPECT_EQ(CurrentPhase2Count, 1);
  EXPECT_EQ(CurrentPhase2Ek, 25);  // 5^2 * 2 / 2
  EXPECT_NEAR(static_cast<double>(CurrentPhase1Ek + CurrentPhase2Ek - CurrentFullEk), 0, 1e-18);
  EXPECT_EQ(CurrentSpeedSum, 0.1L + 0.2L + 5);
  EXPECT_EQ(CurrentSpeedSquareSum, 0.1L * 0.1L + 0.2L * 0.2L + 25);
  long double ep = 0;
  for (int k = 1; k <= 4; ++k)
    for (int j = k + 1; j <= 4; ++j)
      ep += PairPotential(std::hypot(Atoms[k].X - Atoms[j].X, Atoms[k].Y - Atoms[j].Y));
  EXPECT_NEAR(static_cast<double>(CurrentFullEp / ep), 1.0, 1e-17);
}

TEST_F(EnergyAccounting, OneOrNoMoleculeHasNoPotentialEnergy) {
  PlaceMolecules({{1, 1}});
  CountEnergies();
  EXPECT_EQ(CurrentFullEp, 0);
  PlaceMolecules({});
  CountEnergies();
  EXPECT_EQ(CurrentFullEp, 0);
  EXPECT_EQ(CurrentPhase1Count, 0);
}

TEST_F(EnergyAccounting, SixHundredCycleWindow) {
  PlaceMolecules({{0, 0}, {1.2L, 0}});
  long double sum = 0;
  for (CurrentCycles = 1; CurrentCycles <= 1200; ++CurrentCycles) {
    Atoms[2].X = 1.1L + CurrentCycles * 1e-4L;  // a different energy every cycle
    CountEnergies();
    sum += CurrentFullEp;
    if (CurrentCycles < 600) {
      EXPECT_EQ(EpWindowTotal, 0);
    }
    if (CurrentCycles == 600) {
      EXPECT_EQ(EpWindowTotal, sum);
      EXPECT_EQ(EpWindowSum, 0);
      sum = 0;
    }
  }
  EXPECT_EQ(EpWindowTotal, sum);  // cycles 601 to 1200
}

// A molecule's potential with its upper partners (its row of the triangle)
// and with its lower partners (its column) is taken one partner at a time in
// increasing order, whatever way the triangle is read: the rows whole, or a
// stretch of partners at a time as the tiles of a threaded force pass take
// them (here cut at the first molecule of the range and at two fixed
// places). With values spread over many magnitudes, a different order of
// the additions would show in the last bits. The size takes the loops
// through their groups of rows and their remainders.
TEST(PartnerSums, AddOneByOneInPartnerOrderForEveryRangeOfMolecules) {
  constexpr std::int32_t n = 27;
  std::vector<long double> u(static_cast<std::size_t>(n) * (n - 1) / 2);
  std::uint64_t state = 12345;
  for (long double& v : u) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const int exponent = static_cast<int>(state >> 59) - 16;  // -16 .. 15
    const long double mantissa = static_cast<long double>(state >> 11) / 9007199254740992.0L;
    v = std::ldexp((state & 1024) ? mantissa : -mantissa, exponent) / 3;
  }
  for (std::int32_t from = 1; from <= n + 1; ++from) {
    for (std::int32_t to = from; to <= n + 1; ++to) {
      std::vector<long double> got(n + 1), want(n + 1), rows(n + 1, -1), wantRows(n + 1, -1);
      for (std::int32_t k = 1; k <= n; ++k) got[k] = want[k] = 1.0L / (k + 2);
      for (std::int32_t k = from; k < to; ++k) {
        for (std::int32_t j = 1; j < k; ++j) want[k] += u[UpperIndex(n, j, k)];
        wantRows[k] = 0;
        for (std::int32_t j = k + 1; j <= n; ++j) wantRows[k] += u[UpperIndex(n, k, j)];
      }
      AddLowerFromUpperRows(u.data(), n, from, to, got.data());
      SumUpperRows(u.data(), n, from, to, rows.data());
      std::vector<long double> pieces(n + 1, -1);
      for (std::int32_t k = from; k < to; ++k) pieces[k] = 0;
      std::vector<std::int32_t> cuts = {1, from, 9, 17, n + 1};
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
        ContinueUpperRows(u.data(), n, from, to, cuts[c], cuts[c + 1], pieces.data());
      for (std::int32_t k = 1; k <= n; ++k) {
        ASSERT_EQ(std::memcmp(&got[k], &want[k], 10), 0)
            << "column of " << k << " in [" << from << ", " << to << ")";
        ASSERT_EQ(std::memcmp(&rows[k], &wantRows[k], 10), 0)
            << "row of " << k << " in [" << from << ", " << to << ")";
        ASSERT_EQ(std::memcmp(&pieces[k], &wantRows[k], 10), 0)
            << "row of " << k << " in pieces, in [" << from << ", " << to << ")";
      }
    }
  }
}

}  // namespace
