/*
 * Checks how CurrentRecordRow turns the model's global variables into one row of columns. The
 * fixture loads those globals with small values and holds the row they must give. The first test
 * compares that row as it stands; the second changes the globals case by case and expects zeros in
 * the listed columns only. Both compare exactly, without a tolerance, so the inputs have to divide
 * without rounding.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <set>

#include "model/DravikCore.h"
#include "record/RecordRow.h"

namespace {

using namespace DravikCore;
using namespace DravikRecord;
using namespace DravikPlot;

/// A state whose every column comes out as a short exact number.
class RecordRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    ConstN = 4;
    ConstU0 = 2;
    ConstK = 0.5L;
    ConstM = 3;
    ConstL = 10;
    CurrentTime = 0.25L;
    CurrentFullEl = 4;
    CurrentFullEk = 16;
    CurrentFullEp = -40;
    // The phases add up to the whole: 3 + 1 molecules make ConstN, and the energies 6 + 10 make
    // CurrentFullEk.
    CurrentPhase1Count = 3;
    CurrentPhase2Count = 1;
    CurrentPhase1Ek = 6;
    CurrentPhase2Ek = 10;
    CurrentCollisions = 5;
    CurrentSpeedSum = 8;
    CurrentSpeedSquareSum = 20;
  }

  // The rms entry is only a placeholder, since std::sqrt is not portably constexpr; a test must
  // overwrite it before comparing.
  static constexpr TRecordRow Expected = {
      0.25L,  // time
      2,      // mean speed: 8 / 4
      0,      // rms speed: sqrt(20 / 4), filled in below
      6,      // pressure: (3 * 2 * 8 * 5) / (0.25 * 4 * 10 * 4)
      1,      // dispersion: 20 / 4 - 2^2
      8,      // temperature: 16 / (4 * 0.5)
      0.5L,   // frequency: 5 / (0.25 * 4 * 10)
      3,      // liquid
      1,      // gas
      4,      // liquid temperature: 6 / (3 * 0.5)
      20,     // gas temperature: 10 / (1 * 0.5)
      -3,     // total energy: (-40 + 16) / (4 * 2)
      0.5L,   // supplied: 4 / 8
      -5,     // potential: -40 / 8
      2,      // kinetic: 16 / 8
  };
};

TEST_F(RecordRowTest, ColumnsInTheSelectorsOrder) {
  TRecordRow expected = Expected;
  expected[ColumnRmsSpeed] = std::sqrt(5.0L);
  const TRecordRow row = CurrentRecordRow();
  for (int c = 0; c < DravikPlot::RecordColumns; ++c)
    EXPECT_EQ(row[c], expected[c]) << "column " << c;
}

// A zero denominator gives 0 in the columns that divide by it, the rest keep
// their values, and no flag is left raised for later checked arithmetic.
TEST_F(RecordRowTest, ZeroDenominatorsGiveZero) {
  const struct {
    const char* name;
    std::function<void()> change;
    // Includes columns that are 0 because their own input is, such as the time, not just failed
    // divisions.
    std::set<int> zeroed;
  } cases[] = {
      {"no molecules",
       [] { ConstN = 0; },
       {ColumnMeanSpeed, ColumnRmsSpeed, ColumnPressure, ColumnDispersion, ColumnTemperature,
        ColumnTotalEnergy, ColumnSuppliedEnergy, ColumnPotentialEnergy, ColumnKineticEnergy}},
      {"no time yet (x/0)", [] { CurrentTime = 0; }, {ColumnTime, ColumnPressure, ColumnFrequency}},
      {"no time, no hits (0/0)",
       [] {
         // With no hits the pressure is 0/0, which raises FE_INVALID; the case above gives 240/0
         // and FE_DIVBYZERO.
         CurrentTime = 0;
         CurrentCollisions = 0;
       },
       {ColumnTime, ColumnPressure, ColumnFrequency}},
      {"Boltzmann constant 0",
       [] { ConstK = 0; },
       {ColumnTemperature, ColumnLiquidTemperature, ColumnGasTemperature}},
      {"U0 of 0",
       [] { ConstU0 = 0; },
       {ColumnTotalEnergy, ColumnSuppliedEnergy, ColumnPotentialEnergy, ColumnKineticEnergy}},
      {"empty phases",
       [] {
         CurrentPhase1Count = 0;
         CurrentPhase2Count = 0;
       },
       {ColumnLiquidCount, ColumnGasCount, ColumnLiquidTemperature, ColumnGasTemperature}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case changed the globals, so each one starts from the full state again.
    SetUp();
    c.change();
    TRecordRow expected = Expected;
    expected[ColumnRmsSpeed] = std::sqrt(5.0L);
    // Comes after the rms value is filled in, because the case without molecules clears that too.
    for (int column : c.zeroed) expected[column] = 0;
    const TRecordRow row = CurrentRecordRow();
    for (int col = 0; col < DravikPlot::RecordColumns; ++col) {
      EXPECT_EQ(row[col], expected[col]) << "column " << col;
      EXPECT_TRUE(std::isfinite(row[col])) << "column " << col;
    }
    // Catches a division that was carried out and then replaced by 0, which the value checks
    // cannot see. FE_INEXACT is left out: the root of 5 rounds.
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0);
  }
}

}  // namespace
