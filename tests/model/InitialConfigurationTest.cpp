#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>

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

// The placement rule says a block fits exactly when InitAtoms puts every
// molecule strictly inside the vessel: a molecule on a wall would be
// mirrored, one beyond it lost, in the first cycle. Each pair of rows
// straddles a boundary where the last column lands on the wall x = L.
TEST_F(InitialConfiguration, PlacementRuleAgreesWithThePlacedBlock) {
  const struct {
    const char* name;
    std::int32_t form, n;
    long double l, c, r0;
    bool fits;
  } cases[] = {
      {"the opening values", 1, 1000, 3e-6L, 1.125L, 4e-8L, true},
      {"two in a row on the wall", 0, 2, 1, 2, 0.25L, false},
      {"two in a row inside", 0, 2, 1.001L, 2, 0.25L, true},
      {"letter P reaching past the wall", 1, 10, 1, 1, 0.25L, false},
      {"letter P on the wall (odd rows shifted)", 1, 10, 1.25L, 1, 0.25L, false},
      {"letter P inside", 1, 10, 1.3L, 1, 0.25L, true},
      {"rectangle of 968 in a vessel too small", 0, 1000, 1.9e-6L, 1.125L, 4e-8L, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartFormKind = c.form;
    ConstN = c.n;
    ConstL = c.l;
    ConstC = c.c;
    ConstR0 = c.r0;
    const std::string problem = BlockPlacementProblem();
    EXPECT_EQ(problem.empty(), c.fits) << problem;
    InitAtoms();
    bool inside = true;
    for (std::int32_t k = 1; k <= ConstN; ++k)
      inside =
          inside && Atoms[k].X > 0 && Atoms[k].X < ConstL && Atoms[k].Y > 0 && Atoms[k].Y < ConstL;
    EXPECT_EQ(inside, c.fits);
  }
}

TEST_F(InitialConfiguration, PlacementRuleSaysWhy) {
  const struct {
    const char* name;
    std::int32_t form, n;
    long double l;
    std::string message;
  } cases[] = {
      {"letter P of 2", 1, 2, 3e-6L, "Форма «Буква П» требует не меньше 3 молекул, а задано 2."},
      {"letter P of 1", 1, 1, 3e-6L, "Форма «Буква П» требует не меньше 3 молекул, а задано 1."},
      {"rectangle of none", 0, 0, 3e-6L,
       "Форма «Прямоугольник» требует не меньше 1 молекулы, а задано 0."},
      {"negative count", 0, -5, 3e-6L,
       "Форма «Прямоугольник» требует не меньше 1 молекулы, а задано -5."},
      {"letter P of 3 holds 10", 1, 3, 3e-6L, ""},
      {"20000 in the opening vessel", 1, 20000, 3e-6L,
       "Блок молекул не помещается в сосуд: форма «Буква П» на 20000 — это 180 × 180 узлов "
       "решётки. Увеличьте «Линейный размер сосуда» или уменьшите «Количество молекул» либо "
       "«Коэффициент равновесности»."},
      {"more than 32 bits hold", 0, 2147483647, 1,
       "Форма «Прямоугольник» из 2147483647 молекул "
       "дала бы 2147483648 молекул, больше 2147483647."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartFormKind = c.form;
    ConstN = c.n;
    ConstL = c.l;
    // Flags someone else raised stay, and the rule's own arithmetic (a
    // square root of a negative count) adds none.
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(BlockPlacementProblem(), c.message);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), FE_OVERFLOW);
  }
  // What InitAtoms refuses by itself is left to it.
  ConstN = 1000;
  StartFormKind = 2;
  EXPECT_EQ(BlockPlacementProblem(), "");
  StartFormKind = 1;
  ConstC = 0;
  EXPECT_EQ(BlockPlacementProblem(), "");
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
