/*
 * Checks how MeasureSurface turns molecule positions into marked grid cells and the marked cells
 * into a surface length. Each test places molecules in the shared Atoms, calls MeasureSurface and
 * reads back Square, CurrentLength or the window sums. Cells are one unit wide and numbered from
 * 1, so x = 2.5 lies in column 3.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

class Surface : public DravikTest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ConstQ = 1;
    SquareCount = 10;
    // The two extra cells per side form a border, 0 and 11, so cells 1 to 10 have neighbours all
    // round.
    Square.SetSide(SquareCount + 2);
    CurrentCycles = 1;
  }
  // One liquid molecule in the middle of each listed cell (column, row).
  void FillCells(const std::vector<std::pair<int, int>>& cells) {
    Atoms.assign(cells.size() + 1, TAtomRec{});
    ConstN = static_cast<std::int32_t>(cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
      Atoms[k + 1].X = cells[k].first - 0.5L;
      Atoms[k + 1].Y = cells[k].second - 0.5L;
    }
  }
};

TEST_F(Surface, LengthOfSmallShapes) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    long double length;
  };
  // A cell's share depends on its marked neighbours, diagonal ones included: pi/10 alone, pi/8
  // with one. In the 3 by 3 block the four corners give pi/4 each, the four edge cells 1 each and
  // the enclosed centre nothing, hence 4 + pi.
  const Case cases[] = {
      {"nothing", {}, 0},
      {"one cell", {{3, 3}}, kPi / 10},
      {"two side by side", {{3, 3}, {4, 3}}, kPi / 8 + kPi / 8},
      {"2 by 2", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, kPi / 4 * 4},
      {"3 by 3", {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}, 4 + kPi},
      {"diagonal pair", {{3, 3}, {4, 4}}, kPi / 8 + kPi / 8},
      {"at the edge of the area", {{1, 1}, {10, 10}}, kPi / 10 * 2},
  };
  for (const Case& c : cases) {
    FillCells(c.cells);
    MeasureSurface();
    EXPECT_NEAR(static_cast<double>(CurrentLength), static_cast<double>(c.length), 1e-15) << c.name;
  }
}

TEST_F(Surface, MarksColumnByXAndRowByY) {
  PlaceMolecules({{0.5L, 2.5L}});
  MeasureSurface();
  EXPECT_EQ(Square[1][3], 1);
  EXPECT_EQ(Square[3][1], 0);
}

TEST_F(Surface, GasMarksNothingAndSeveralMoleculesMarkOnce) {
  PlaceMolecules({{2.2L, 2.2L}, {2.7L, 2.9L}, {6.5L, 6.5L}});
  Atoms[3].FreeSteps = 101;
  MeasureSurface();
  EXPECT_EQ(Square[3][3], 1);
  EXPECT_EQ(Square[7][7], 0);
  EXPECT_NEAR(static_cast<double>(CurrentLength), static_cast<double>(kPi / 10), 1e-18);
}

// Converting 1e30 to an integer cell number would be undefined in C++, so such a position needs a
// range check before any cast.
TEST_F(Surface, MoleculesOutsideTheGridAreNotMarked) {
  // Left outside by an interrupted wall pass: far beyond, and negative.
  PlaceMolecules({{1e30L, 5}, {-3, 5}, {5, 25}, {10, 10}});
  MeasureSurface();
  EXPECT_EQ(Square[11][11], 1);  // a molecule at the far walls marks the border cell
  EXPECT_EQ(CurrentLength, 0);   // border cells are neighbours only
}

TEST_F(Surface, SixHundredCycleWindow) {
  FillCells({{3, 3}});
  long double sum = 0;
  for (CurrentCycles = 1; CurrentCycles <= 600; ++CurrentCycles) {
    MeasureSurface();
    sum += CurrentLength;
    if (CurrentCycles < 600) {
      EXPECT_EQ(LengthWindowTotal, 0);
    }
  }
  // The call at cycle 600 closes the window: the running sum moves to the total and restarts from
  // 0.
  EXPECT_EQ(LengthWindowTotal, sum);
  EXPECT_EQ(LengthWindowSum, 0);
}

}  // namespace
