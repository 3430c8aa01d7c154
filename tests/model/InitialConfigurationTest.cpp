#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;

namespace {

class InitialConfiguration : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    DravikTest::SetWindowDefaults();
    SeedRandom(2024);
  }
};

TEST_F(InitialConfiguration, ShapeRoundsTheCount) {
  struct Case {
    std::int32_t form, requested, count;
  };
  const Case cases[] = {
      {1, 1000, 1000}, {0, 1000, 968}, {0, 2, 2}, {1, 0, 0}, {1, 1, 0},
      {1, 2, 0},       {1, 3, 10},     {0, 0, 0}, {0, 1, 2}, {1, 4000, 4000},
  };
  for (const Case& c : cases) {
    StartFormKind = c.form;
    ConstN = c.requested;
    InitAtoms();
    EXPECT_EQ(ConstN, c.count) << "form " << c.form << " requested " << c.requested;
    EXPECT_EQ(Atoms.size(), static_cast<std::size_t>(c.count) + 1);
    EXPECT_EQ(Square.Side(), SquareCount + 2);
  }
}

TEST_F(InitialConfiguration, LetterPAtTheDefaults) {
  InitAtoms();
  ASSERT_EQ(ConstN, 1000);
  long double minX = 1, maxX = 0, minY = 1, maxY = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    minX = std::min(minX, Atoms[k].X);
    maxX = std::max(maxX, Atoms[k].X);
    minY = std::min(minY, Atoms[k].Y);
    maxY = std::max(maxY, Atoms[k].Y);
  }
  EXPECT_NEAR(static_cast<double>(minX), 6.45e-7, 1e-12);
  EXPECT_NEAR(static_cast<double>(maxX), 2.42e-6, 1e-8);
  EXPECT_NEAR(static_cast<double>(minY), 6.39e-7, 1e-9);
  EXPECT_NEAR(static_cast<double>(maxY), 2.16e-6, 1e-8);
  // Numbered column by column: molecule 1 is the bottom of the first leg
  // (smallest y), the first column holds 40 molecules, and the notch of 20
  // columns holds only the bar's 10 rows.
  EXPECT_LT(Atoms[1].Y, Atoms[2].Y);
  EXPECT_EQ(Atoms[1].X, Atoms[39].X);  // odd rows are shifted by half a spacing
  EXPECT_NEAR(static_cast<double>(Atoms[40].X - Atoms[1].X), 2.25e-8, 1e-20);
  EXPECT_LT(Atoms[39].X, Atoms[41].X);
  EXPECT_NEAR(static_cast<double>(Atoms[401].Y - minY), 30 * 1.125 * 4e-8 * std::sqrt(3.0) / 2,
              1e-15);
}

TEST_F(InitialConfiguration, RectangleOfTwoIsOneRowOfNeighbours) {
  StartFormKind = 0;
  ConstN = 2;
  InitAtoms();
  ASSERT_EQ(ConstN, 2);
  const long double a = ConstC * ConstR0;
  EXPECT_NEAR(static_cast<double>(Atoms[2].X - Atoms[1].X), static_cast<double>(a), 1e-22);
  EXPECT_EQ(Atoms[1].Y, Atoms[2].Y);
  EXPECT_EQ(Atoms[2].VX, -Atoms[1].VX);
  EXPECT_EQ(Atoms[2].VY, -Atoms[1].VY);
}

TEST_F(InitialConfiguration, EqualSpeedsAndZeroMomentum) {
  InitAtoms();
  long double sumVX = 0, sumVY = 0;
  const long double ek = StartFullEk * ConstU0;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    const TAtomRec& a = Atoms[k];
    sumVX += a.VX;
    sumVY += a.VY;
    const long double e = (a.VX * a.VX + a.VY * a.VY) * ConstM / 2;
    EXPECT_NEAR(static_cast<double>(e / ek), 1.0, 1e-15) << k;
  }
  EXPECT_EQ(sumVX, 0.0L);
  EXPECT_EQ(sumVY, 0.0L);
  // The start energy is the first accounting's total; the windows are empty.
  EXPECT_EQ(StartFullE, CurrentFullEk + CurrentFullEp);
  EXPECT_NEAR(static_cast<double>(CurrentFullEk / (ConstN * ek)), 1.0, 1e-15);
  EXPECT_LT(CurrentFullEp, 0);
  EXPECT_EQ(CurrentPhase1Count + CurrentPhase2Count, ConstN);
  EXPECT_EQ(EpWindowSum, 0);
  EXPECT_EQ(LengthWindowTotal, 0);
}

TEST_F(InitialConfiguration, ColdStartAndBindingClasses) {
  StartFullEk = 0;
  InitAtoms();
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    EXPECT_EQ(Atoms[k].VX, 0);
    EXPECT_EQ(Atoms[k].VY, 0);
    EXPECT_EQ(Atoms[k].FreeSteps, 0);  // at rest in the block: bound
  }
  EXPECT_EQ(CurrentFullEk, 0);
  // A very hot start leaves every molecule unbound once.
  StartFullEk = 100;
  InitAtoms();
  for (std::int32_t k = 1; k <= ConstN; ++k) EXPECT_EQ(Atoms[k].FreeSteps, 1);
}

TEST_F(InitialConfiguration, NoMoleculesGivesZeroEnergies) {
  ConstN = 2;
  InitAtoms();
  EXPECT_EQ(ConstN, 0);
  EXPECT_EQ(CurrentFullEk, 0);
  EXPECT_EQ(CurrentFullEp, 0);
  EXPECT_EQ(StartFullE, 0);
}

TEST_F(InitialConfiguration, SameSeedSameStart) {
  InitAtoms();
  const TAtom first = Atoms;
  SeedRandom(2024);
  InitAtoms();
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    EXPECT_EQ(Atoms[k].VX, first[k].VX);
    EXPECT_EQ(Atoms[k].VY, first[k].VY);
  }
}

TEST_F(InitialConfiguration, LeavesTheStepAndSurfaceVariablesAlone) {
  CurrentMinR = 17;
  CurrentLength = 18;
  CurrentFullEl = 19;
  CurrentCycles = 20;
  InitAtoms();
  EXPECT_EQ(CurrentMinR, 17);
  EXPECT_EQ(CurrentLength, 18);
  EXPECT_EQ(CurrentFullEl, 19);
  EXPECT_EQ(CurrentCycles, 20);
}

}  // namespace
