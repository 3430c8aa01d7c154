/*
 * Checks ShowIndicators by setting the model's globals to hand-picked numbers, calling it on a
 * fake window and comparing the label texts it leaves there. The fixture first fills each label in
 * kRowOrder with "old", so a row that was skipped, or not reached because of an error, can be told
 * from a written one. The fake's log supplies the order of the writes. The tests change single
 * globals on top of the fixture's values, and the model state is shared, so each test depends on
 * SetUp having run first.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/DravikCore.h"
#include "run/Indicators.h"
#include "tests/run/FakeWindow.h"

using DravikBase::EFloatError;

namespace {

using namespace DravikCore;
using DravikBase::TControl;
using DravikRun::ShowIndicators;
using DravikRunTest::TFakeWindow;

/// The value labels in the order they are written.
const TControl kRowOrder[] = {
    TControl::ViewCurrentTimeLabel,
    TControl::ViewCurrentDeltaTimeLabel,
    TControl::ViewAverage,
    TControl::ViewSaverage,
    TControl::ViewCurrentMinRLabel,
    TControl::ViewCurrentLengthLabel,
    TControl::ViewCurrentFullElLabel,
    TControl::ViewCurrentFullEkLabel,
    TControl::ViewCurrentFullEpLabel,
    TControl::ViewCurrentFullELabel,
    TControl::ViewCurrentPhase1TLabel,
    TControl::ViewCurrentPhase2TLabel,
    TControl::ViewCurrentPhase1Label,
    TControl::ViewCurrentPhase2Label,
    TControl::ViewCurrentFaultLabel,
    TControl::ViewCurrentCyclesLabel,
    TControl::ViewCurrentCollisionLabel,
    TControl::ViewCurrentErrorLabel,
    TControl::ViewCurrentFrequencyLabel,
    TControl::ViewCurrentFullTLabel,
    TControl::ViewCurrentDispersLabel,
    TControl::ViewCurrentPressureLabel,
    TControl::ViewCurrentSysTimeLabel,
    TControl::ViewCurrentPowerLabel,
};

/// A state whose every row comes out as a short exact number.
class ShowIndicatorsTest : public ::testing::Test {
 protected:
  // Also called by hand between the cases of the failure test, so it has to set again every global
  // that a case there spoils. ConstN * ConstU0 = 8 is the divisor of the four energy rows.
  void SetUp() override {
    ResetModel();
    ConstN = 4;
    ConstU0 = 2;
    ConstK = 0.5L;
    ConstM = 3;
    ConstL = 10;
    CurrentTime = 0.25L;
    CurrentDeltaTime = 0.125L;
    // A multiple of 600, so the two mean rows are written as well. Being 1200 and not 600, it also
    // shows that the means divide by the window's 600 cycles: dividing by the cycle count would
    // give -0.25 instead of -0.5.
    CurrentCycles = 1200;
    EpWindowTotal = -300;
    LengthWindowTotal = 1500;
    CurrentMinR = 3e-8L;
    CurrentLength = 42;
    CurrentFullEl = 4;
    CurrentFullEk = 16;
    CurrentFullEp = -40;
    CurrentPhase1Count = 3;
    CurrentPhase2Count = 1;
    CurrentPhase1Ek = 6;
    CurrentPhase2Ek = 10;
    // Close to the total of -40 + 16 = -24, which makes the energy error 4%.
    StartFullE = -25;
    CurrentCollisions = 5;
    CurrentError = 1;
    CurrentSpeedSum = 8;
    CurrentSpeedSquareSum = 20;
    CurrentSysTime = 2.5L;
    for (TControl label : kRowOrder) window.labels[label] = "old";
    // Flags left behind by window calls are not the rows' errors.
    window.staleFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  }

  // The log entries of label writes only, in call order and with their "label " prefix kept.
  std::vector<std::string> Written() const { return window.Entries("label "); }

  TFakeWindow window;
};

TEST_F(ShowIndicatorsTest, WritesEveryRowInOrder) {
  ShowIndicators(window);
  const std::pair<TControl, const char*> expected[] = {
      {TControl::ViewCurrentTimeLabel, "0,25"},
      {TControl::ViewCurrentDeltaTimeLabel, "0,125"},
      {TControl::ViewAverage, "-0,5"},  // -300 / 600
      {TControl::ViewSaverage, "2,5"},  // 1500 / 600
      {TControl::ViewCurrentMinRLabel, "3E-8"},
      {TControl::ViewCurrentLengthLabel, "42"},
      {TControl::ViewCurrentFullElLabel, "0,5"},  // 4 / (4 * 2)
      {TControl::ViewCurrentFullEkLabel, "2"},    // 16 / 8
      {TControl::ViewCurrentFullEpLabel, "-5"},   // -40 / 8
      {TControl::ViewCurrentFullELabel, "-3"},    // (-40 + 16) / 8
      {TControl::ViewCurrentPhase1TLabel, "4"},   // 6 / (3 * 0.5)
      {TControl::ViewCurrentPhase2TLabel, "20"},  // 10 / (1 * 0.5)
      {TControl::ViewCurrentPhase1Label, "3"},
      {TControl::ViewCurrentPhase2Label, "1"},
      {TControl::ViewCurrentFaultLabel, "4%"},  // |-24 / -25 - 1| * 100
      {TControl::ViewCurrentCyclesLabel, "1200"},
      {TControl::ViewCurrentCollisionLabel, "5"},
      {TControl::ViewCurrentErrorLabel, "1"},
      {TControl::ViewCurrentFrequencyLabel, "0,5"},  // 5 / (0.25 * 4 * 10)
      {TControl::ViewCurrentFullTLabel, "8"},        // 16 / (4 * 0.5)
      {TControl::ViewCurrentDispersLabel, "1"},      // 20 / 4 - (8 / 4)^2
      {TControl::ViewCurrentPressureLabel, "6"},     // (3*2*8*5) / (0.25*4*10*4)
      {TControl::ViewCurrentSysTimeLabel, "2,5"},
      {TControl::ViewCurrentPowerLabel, "480"},  // 1200 / 2.5
  };
  // Built from the same table as the texts, so a missing, repeated or extra label write fails the
  // comparison as much as a swapped one.
  std::vector<std::string> order;
  for (const auto& [label, text] : expected) {
    EXPECT_EQ(window.labels[label], text) << TFakeWindow::Name(label);
    order.push_back("label " + TFakeWindow::Name(label));
  }
  EXPECT_EQ(Written(), order);
  EXPECT_EQ(window.labels.count(TControl::ViewCurrentErrorLabel), 1u);
}

TEST_F(ShowIndicatorsTest, ConditionalRows) {
  // The 600-cycle means only in multiples of 600.
  for (std::int32_t cycles : {1, 599, 601, 1199}) {
    // 599 and 601 lie on either side of the first multiple, and 1199 just below the second.
    CurrentCycles = cycles;
    ShowIndicators(window);
    EXPECT_EQ(window.labels[TControl::ViewAverage], "old") << cycles;
    EXPECT_EQ(window.labels[TControl::ViewSaverage], "old") << cycles;
  }
  CurrentCycles = 600;
  // The totals are still those of SetUp, so the texts equal the ones for 1200 cycles.
  ShowIndicators(window);
  EXPECT_EQ(window.labels[TControl::ViewAverage], "-0,5");
  EXPECT_EQ(window.labels[TControl::ViewSaverage], "2,5");

  // No molecule of a phase: its temperature is "0", not a division.
  window.labels[TControl::ViewCurrentPhase1TLabel] = "old";
  // Phase 1 loses its energy too and would give 0/0, while phase 2 keeps its energy of 10 and
  // would give 10/0. Both must come out as "0".
  CurrentPhase1Count = 0;
  CurrentPhase1Ek = 0;
  CurrentPhase2Count = 0;
  ShowIndicators(window);
  EXPECT_EQ(window.labels[TControl::ViewCurrentPhase1TLabel], "0");
  // This label held "20" from the earlier calls, so "0" proves a new write without resetting it to
  // "old".
  EXPECT_EQ(window.labels[TControl::ViewCurrentPhase2TLabel], "0");
  EXPECT_EQ(window.labels[TControl::ViewCurrentPhase2Label], "0");

  // The performance only once the wall clock has moved.
  window.labels[TControl::ViewCurrentPowerLabel] = "old";
  // The rate would be 600 / 0 here; the row has to be skipped, not raise an error.
  CurrentSysTime = 0;
  ShowIndicators(window);
  EXPECT_EQ(window.labels[TControl::ViewCurrentSysTimeLabel], "0");
  EXPECT_EQ(window.labels[TControl::ViewCurrentPowerLabel], "old");
}

TEST_F(ShowIndicatorsTest, EnergyErrorIsNeverNegative) {
  // -4 / -25 = 0.16, and 0.16 - 1 = -0.84, so the sign has to be dropped to show 84%.
  CurrentFullEp = -20;  // total -4 against a start of -25: far above
  ShowIndicators(window);
  EXPECT_EQ(window.labels[TControl::ViewCurrentFaultLabel], "84%");
  CurrentFullEp = -41;  // total -25: no error
  ShowIndicators(window);
  EXPECT_EQ(window.labels[TControl::ViewCurrentFaultLabel], "0%");
}

// Each case spoils the input of one row and expects the matching EFloatError, the rows before it
// written and the rest untouched. The denormal case needs a long double with an extended exponent
// range: in a 64-bit one 1e-4940 would become 0 and turn the overflow into a division by zero.
TEST_F(ShowIndicatorsTest, FailingRowLeavesItAndTheRestUnwritten) {
  const struct {
    const char* name;
    std::function<void()> spoil;
    // The first row in writing order that the spoiled value breaks. A zero ConstK would also break
    // the full temperature, but phase 1's row comes earlier.
    TControl failing;
    const char* message;
  } cases[] = {
      {"no model time, no hit: 0/0",
       [] {
         CurrentTime = 0;
         // Without this the quotient would be 5/0, a division by zero, and not the invalid 0/0.
         CurrentCollisions = 0;
       },
       TControl::ViewCurrentFrequencyLabel, "Invalid floating point operation"},
      {"no model time, hits", [] { CurrentTime = 0; }, TControl::ViewCurrentFrequencyLabel,
       "Floating point division by zero"},
      {"no U0", [] { ConstU0 = 0; }, TControl::ViewCurrentFullElLabel,
       "Floating point division by zero"},
      {"no start energy", [] { StartFullE = 0; }, TControl::ViewCurrentFaultLabel,
       "Floating point division by zero"},
      {"no Boltzmann constant", [] { ConstK = 0; }, TControl::ViewCurrentPhase1TLabel,
       "Floating point division by zero"},
      {"denormal U0: the quotient overflows", [] { ConstU0 = 1e-4940L; },
       TControl::ViewCurrentFullElLabel, "Floating point overflow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework runs SetUp once per test, not per case; without this call the previous case's
    // spoiled value and written labels would carry over.
    SetUp();
    window.log.clear();
    c.spoil();
    try {
      ShowIndicators(window);
      ADD_FAILURE() << "no error";
    } catch (const EFloatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    bool before = true;
    for (TControl label : kRowOrder) {
      // Cleared before the check below, so the failing row itself counts among the unwritten ones.
      if (label == c.failing) before = false;
      const bool conditional = label == TControl::ViewAverage || label == TControl::ViewSaverage;
      // The cases leave the cycle count at 1200, so the means are expected to be written here too;
      // the exemption matters only for a count that is no multiple of 600.
      if (before && !(conditional && CurrentCycles % 600 != 0)) {
        EXPECT_NE(window.labels[label], "old") << TFakeWindow::Name(label);
      } else {
        EXPECT_EQ(window.labels[label], "old") << TFakeWindow::Name(label);
      }
    }
  }
}

}  // namespace
