#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/model/ModelTestSupport.h"

using DravikBase::EFloatError;

using namespace DravikCore;

namespace {

class Walls : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstL = 10;
    ConstM = 2;
    ConstU0 = 1;
  }
  static TAtomRec& Molecule(std::int32_t k, long double x, long double y, long double vx,
                            long double vy) {
    TAtomRec& a = Atoms[k];
    a.X = x, a.Y = y, a.VX = vx, a.VY = vy;
    return a;
  }
};

TEST_F(Walls, Reflections) {
  struct Case {
    const char* name;
    long double x, y, vx, vy;
    long double ex, ey, evx, evy;
    std::int32_t hits;
  };
  const Case cases[] = {
      {"inside", 5, 5, 1, 2, 5, 5, 1, 2, 0},
      {"beyond right wall", 11, 5, 1, 2, 9, 5, -1, 2, 1},
      {"exactly at L", 10, 5, 1, 2, 10, 5, -1, 2, 1},
      {"exactly at 0", 0, 5, -1, 2, 0, 5, 1, 2, 1},
      {"below bottom", 5, -3, 1, -2, 5, 3, 1, 2, 1},
      {"beyond a corner", 12, 13, 1, 2, 8, 7, -1, -2, 2},
      {"at 2L: mirrored to 0, then again", 20, 5, 1, 2, 0, 5, 1, 2, 2},
  };
  for (const Case& c : cases) {
    PlaceMolecules({{0, 0}});
    ConstN = 1;
    Molecule(1, c.x, c.y, c.vx, c.vy);
    CurrentCollisions = 0;
    CheckWalls();
    const TAtomRec& a = Atoms[1];
    EXPECT_EQ(a.X, c.ex) << c.name;
    EXPECT_EQ(a.Y, c.ey) << c.name;
    EXPECT_EQ(a.VX, c.evx) << c.name;
    EXPECT_EQ(a.VY, c.evy) << c.name;
    EXPECT_EQ(CurrentCollisions, c.hits) << c.name;
    EXPECT_EQ(CurrentFullEl, 0) << c.name;  // elastic walls by default
    EXPECT_EQ(CurrentError, 0) << c.name;
  }
}

TEST_F(Walls, HeatingRaisesEachHitsEnergyAndCountsIt) {
  PlaceMolecules({{0, 0}});
  StartDeltaEk = 0.01L;
  StartMaxEl = 1;
  Molecule(1, 11, 12, 3, 4);  // a corner: two hits, the second from the raised energy
  CheckWalls();
  const TAtomRec& a = Atoms[1];
  const long double ek = (a.VX * a.VX + a.VY * a.VY) * ConstM / 2;
  EXPECT_NEAR(static_cast<double>(ek / (25 * 1.01L * 1.01L)), 1.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(CurrentFullEl), static_cast<double>(25 * (1.01L * 1.01L - 1)),
              1e-15);
  EXPECT_EQ(CurrentCollisions, 2);
  EXPECT_EQ(StartDeltaEk, 0.01L);  // limit |1 * 1 * 1| not yet reached
}

// The hit count stops at 2^31 - 1 like the cycle counter: a corner's two
// hits from one below the bound reach it and stay there, while the energy
// supply of every hit goes on.
TEST_F(Walls, HitCountStopsAtTheLargest32BitValue) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* name;
    std::int32_t before, after;
  } cases[] = {
      {"two below: both hits counted", Max - 2, Max},
      {"one below: the second hit is not", Max - 1, Max},
      {"at the bound", Max, Max},
  };
  for (const auto& c : cases) {
    PlaceMolecules({{0, 0}});
    StartDeltaEk = 0.01L;
    StartMaxEl = 1;
    CurrentFullEl = 0;
    Molecule(1, 11, 12, 3, 4);  // beyond a corner: two hits
    CurrentCollisions = c.before;
    CheckWalls();
    EXPECT_EQ(CurrentCollisions, c.after) << c.name;
    EXPECT_GT(CurrentFullEl, 25 * 0.01L) << c.name << ": the second hit is still supplied";
  }
}

TEST_F(Walls, SupplyStopsAtTheLimit) {
  // StartMaxEl 0: the limit 0 is reached after molecule 1, so only its hits
  // change an energy.
  PlaceMolecules({{0, 0}, {0, 0}});
  StartDeltaEk = 0.5L;
  Molecule(1, 11, 5, 1, 0);
  Molecule(2, 11, 5, 1, 0);
  CheckWalls();
  EXPECT_EQ(StartDeltaEk, 0);
  EXPECT_NEAR(static_cast<double>(Atoms[1].VX), -std::sqrt(1.5), 1e-15);
  EXPECT_EQ(Atoms[2].VX, -1);
  EXPECT_EQ(CurrentFullEl, 0.5L);

  // Cooling: the limit compares magnitudes.
  ResetModel();
  ConstL = 10, ConstM = 2, ConstU0 = 1;
  PlaceMolecules({{0, 0}});
  StartDeltaEk = -0.5L;
  StartMaxEl = 0.1L;
  Molecule(1, 11, 5, 1, 0);
  CheckWalls();
  EXPECT_EQ(CurrentFullEl, -0.5L);
  EXPECT_EQ(StartDeltaEk, 0);
}

TEST_F(Walls, MinusOneStopsAMoleculeDead) {
  PlaceMolecules({{0, 0}});
  StartDeltaEk = -1;
  StartMaxEl = 100;
  Molecule(1, 11, 5, 3, 4);
  CheckWalls();
  EXPECT_EQ(Atoms[1].VX, 0);
  EXPECT_EQ(Atoms[1].VY, 0);
  EXPECT_EQ(CurrentFullEl, -25);
}

// A molecule beyond the escape limits is left where it is, and the pass goes
// on: the molecules numbered after it are still reflected, heated and counted.
TEST_F(Walls, EscapedMoleculeIsLeftAloneAndThePassGoesOn) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    const char* name;
    long double x, y;
  } cases[] = {
      {"2.5 L to the right", 25, 5},        {"just beyond 2L above", 5, 20.5L},
      {"beyond -L to the left", -10.5L, 5}, {"beyond -L below", 5, -11},
      {"x not a number", nan, 5},           {"y not a number", 5, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    ConstL = 10, ConstM = 2, ConstU0 = 1;
    PlaceMolecules({{0, 0}, {0, 0}, {0, 0}});
    StartDeltaEk = 0.21L;  // g = 1.1
    StartMaxEl = 100;
    Molecule(1, 11, 5, 1, 0);
    Molecule(2, c.x, c.y, 3, -4);
    Molecule(3, 5, -1, 0, -2);
    CheckWalls();
    EXPECT_EQ(CurrentError, 1);
    EXPECT_EQ(CurrentOutside, 1);
    // Untouched: where it was, with the speed it had.
    const TAtomRec& out = Atoms[2];
    EXPECT_TRUE(out.X == c.x || (std::isnan(c.x) && std::isnan(out.X)));
    EXPECT_TRUE(out.Y == c.y || (std::isnan(c.y) && std::isnan(out.Y)));
    EXPECT_EQ(out.VX, 3);
    EXPECT_EQ(out.VY, -4);
    // The molecules on either side of it hit their walls as ever.
    EXPECT_EQ(Atoms[1].X, 9);
    EXPECT_EQ(Atoms[1].VX, -1.1L);
    EXPECT_EQ(Atoms[3].Y, 1);
    EXPECT_EQ(Atoms[3].VY, 2 * 1.1L);
    EXPECT_EQ(CurrentCollisions, 2);
    EXPECT_EQ(CurrentFullEl, 0.21L * (1 + 4));  // the two kinetic energies before their hits
  }
}

TEST_F(Walls, EscapeStaysMarkedAndSkipsOnlyThatMolecule) {
  PlaceMolecules({{0, 0}, {0, 0}});
  Molecule(1, 25, 5, 1, 0);
  Molecule(2, 11, 5, 1, 0);
  // The supply limit 0 is reached at once; the escaped molecule 1 is not
  // followed by the limit test, so molecule 2 is the first one after which
  // the supply stops, and its hit is still supplied.
  StartDeltaEk = 0.5L;
  CheckWalls();
  EXPECT_EQ(CurrentError, 1);
  EXPECT_EQ(Atoms[1].X, 25);
  EXPECT_EQ(CurrentFullEl, 0.5L);
  EXPECT_EQ(StartDeltaEk, 0);

  EXPECT_EQ(CurrentOutside, 1);

  // Once set, the mark stays, even when every molecule is back inside; the
  // count is of the molecules outside now.
  Atoms[1].X = 5;
  CheckWalls();
  EXPECT_EQ(CurrentError, 1);
  EXPECT_EQ(CurrentOutside, 0);
  EXPECT_EQ(CurrentCollisions, 1) << "no new hit";
}

TEST_F(Walls, DeltaBelowMinusOneIsAnErrorAtTheFirstHit) {
  PlaceMolecules({{0, 0}});
  StartDeltaEk = -2;
  StartMaxEl = 100;
  Molecule(1, 5, 5, 1, 0);
  EXPECT_NO_THROW(CheckWalls());  // no hit, nothing undefined
  Molecule(1, 11, 5, 1, 0);
  EXPECT_THROW(CheckWalls(), EFloatError);
}

}  // namespace

namespace {

// The walls' own vessel and molecules.
using WallMomentum = Walls;

TEST_F(WallMomentum, EachHitGivesTheWallTheChangeOfTheNormalMomentum) {
  // g = sqrt(1 + StartDeltaEk): the normal component leaves g times as fast,
  // so the wall takes m (1 + g) |vn|; the second hit of a corner sees the
  // tangential component the first one scaled.
  struct Case {
    const char* name;
    long double deltaEk;
    long double x, y, vx, vy;
    long double momentum;
  };
  const Case cases[] = {
      {"inside, no hit", 0, 5, 5, 3, 4, 0},
      {"elastic, right wall", 0, 11, 5, 3, 4, 2 * 2 * 3},
      {"elastic, bottom wall", 0, 5, -1, 3, -4, 2 * 2 * 4},
      {"elastic, corner", 0, 12, 13, 3, 4, 2 * 2 * 3 + 2 * 2 * 4},
      {"heated, right wall", 0.21L, 11, 5, 3, 4, 2 * 2.1L * 3},
      {"heated, corner", 0.21L, 12, 13, 3, 4, 2 * 2.1L * 3 + 2 * 2.1L * (1.1L * 4)},
  };
  for (const Case& c : cases) {
    PlaceMolecules({{c.x, c.y}});
    Atoms[1].VX = c.vx;
    Atoms[1].VY = c.vy;
    StartDeltaEk = c.deltaEk;
    StartMaxEl = 100;
    CurrentWallMomentum = 99;  // a call starts from 0
    CheckWalls();
    EXPECT_NEAR(static_cast<double>(CurrentWallMomentum), static_cast<double>(c.momentum), 1e-12)
        << c.name;
  }
}

}  // namespace
