#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <functional>

#include "base/ParameterTable.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "run/RunController.h"
#include "tests/run/FakeWindow.h"
#include "tests/support/ModelTest.h"
#include "tests/support/SameBits.h"

using DravikBase::EFloatError;

namespace {

using namespace DravikCore;
using DravikBase::RealToText;
using DravikBase::TBitBtnKind;
using DravikBase::TControl;
using DravikBase::TParameterKind;
using DravikRun::TRunController;
using DravikRunTest::TFakeWindow;
using DravikRunTest::TProgramEnded;

/// A Start refused in its intake or set-up: nothing repainted, nothing
/// seeded, and no run left behind: the window is back at the panels with
/// "Старт", the field at fault focused for the user to correct.
void ExpectRefusedStartBackAtThePanels(TFakeWindow& w, TRunController& run, TControl field) {
  EXPECT_TRUE(w.Entries("repaint").empty());
  EXPECT_TRUE(w.Entries("seed").empty());
  EXPECT_FALSE(run.Running());
  EXPECT_FALSE(run.Paused());
  EXPECT_FALSE(w.visible[TControl::ViewMainPanel]);
  EXPECT_TRUE(w.visible[TControl::ViewStartPanel]);
  EXPECT_EQ(w.kinds[TControl::ViewStartButton], TBitBtnKind::bkYes);
  EXPECT_EQ(w.captions[TControl::ViewStartButton], "Старт");
  EXPECT_EQ(w.captions[TControl::ViewPauseButton], "Пауза");
  ASSERT_TRUE(w.focused.has_value());
  EXPECT_EQ(TFakeWindow::Name(*w.focused), TFakeWindow::Name(field));
  EXPECT_EQ(w.log.back(), "focus " + TFakeWindow::Name(field)) << "focused last, on the panels";
}

class RunControllerTest : public DravikTestSupport::TModelTest {
 public:  // the scripted actions reach the fixture from lambdas
  /// Start/Stop toggle, as the window would press it.
  void Press() { controller.ViewStartButtonClick(); }
  void PressPause() { controller.ViewPauseButtonClick(); }

  /// The window between runs: the settings panel shown instead of the
  /// picture, "Старт" (bkYes) on the Start button, "Пауза" (bkNo) on Pause.
  void ExpectIdle() {
    EXPECT_FALSE(controller.Running());
    EXPECT_FALSE(controller.Paused());
    EXPECT_FALSE(window.visible[TControl::ViewMainPanel]);
    EXPECT_TRUE(window.visible[TControl::ViewStartPanel]);
    EXPECT_EQ(window.kinds[TControl::ViewStartButton], TBitBtnKind::bkYes);
    EXPECT_EQ(window.captions[TControl::ViewStartButton], "Старт");
    EXPECT_EQ(window.kinds[TControl::ViewPauseButton], TBitBtnKind::bkNo);
    EXPECT_EQ(window.captions[TControl::ViewPauseButton], "Пауза");
  }
  void ExpectRunningLayout() {
    EXPECT_TRUE(controller.Running());
    EXPECT_TRUE(window.visible[TControl::ViewMainPanel]);
    EXPECT_FALSE(window.visible[TControl::ViewStartPanel]);
    EXPECT_EQ(window.kinds[TControl::ViewStartButton], TBitBtnKind::bkCancel);
    EXPECT_EQ(window.captions[TControl::ViewStartButton], "Стоп");
  }

  /// Index of the first log entry equal to `entry` at or after `from`.
  std::size_t Find(const std::string& entry, std::size_t from = 0) const {
    const auto it =
        std::find(window.log.begin() + static_cast<std::ptrdiff_t>(from), window.log.end(), entry);
    return static_cast<std::size_t>(it - window.log.begin());
  }

  TFakeWindow window;
  TRunController controller{window};
};

// ---- Start and Stop -----------------------------------------------------------

TEST_F(RunControllerTest, StartSwitchesTheWindowBeforeTheIntakeAndStopRestoresIt) {
  bool runningAtFirstRead = false;
  window.onCall = [&](const std::string& entry) {
    if (entry == "read ViewConstLEdit")
      runningAtFirstRead = controller.Running() && !controller.Paused();
  };
  window.At(1, [&] { Press(); });
  Press();

  const std::vector<std::string> start(window.log.begin(), window.log.begin() + 7);
  EXPECT_EQ(start,
            (std::vector<std::string>{"visible ViewMainPanel 1", "visible ViewStartPanel 0",
                                      "kind ViewStartButton bkCancel",
                                      "caption ViewStartButton Стоп", "kind ViewPauseButton bkNo",
                                      "caption ViewPauseButton Пауза", "read ViewConstLEdit"}));
  EXPECT_TRUE(runningAtFirstRead);

  // Stop ran inside the first cycle's event pass, and nothing followed it in
  // that cycle but the quit test.
  const std::size_t stop = Find("events") + 1;
  const std::vector<std::string> rest(window.log.begin() + static_cast<std::ptrdiff_t>(stop),
                                      window.log.end());
  EXPECT_EQ(rest,
            (std::vector<std::string>{"visible ViewMainPanel 0", "visible ViewStartPanel 1",
                                      "kind ViewStartButton bkYes", "caption ViewStartButton Старт",
                                      "kind ViewPauseButton bkNo", "caption ViewPauseButton Пауза",
                                      "terminated?"}));
  ExpectIdle();
  EXPECT_EQ(CurrentCycles, 2) << "the stopped cycle still counts itself";
}

TEST_F(RunControllerTest, IntakeStoresEachLineBeforeReadingTheNext) {
  window.edits[TControl::ViewStartStepKindEdit] = "0,0001";  // validated to 0.001
  window.edits[TControl::ViewStartDeltaEkEdit] = "0,5";
  window.edits[TControl::ViewStartMaxElEdit] = "3";
  window.items[TControl::ViewStartFormKindGroup] = 0;
  window.items[TControl::ViewStartStepKindGroup] = 1;
  StartFormKind = 9;  // no form's index: tells whether the form's read was stored
  // The reads of the intake in their order, each with the line it follows.
  const std::vector<std::pair<std::string, std::function<bool()>>> lines = {
      {"read ViewConstLEdit", [] { return true; }},
      {"read ViewConstR0Edit", [] { return ConstL == 3e-6L; }},
      {"read ViewConstQEdit", [] { return ConstR0 == 4e-8L; }},
      {"read ViewConstU0Edit", [] { return ConstQ == 1e-7L; }},
      {"read ViewConstMEdit", [] { return ConstU0 == 2.7613e-14L; }},
      {"read ViewConstKEdit", [] { return ConstM == 2.1587e-22L; }},
      {"read ViewConstCEdit", [] { return ConstK == 1.3806e-16L; }},
      {"read ViewConstNEdit", [] { return ConstC == 1.125L; }},
      {"read ViewStartStepKindEdit", [] { return ConstN == 8 && SquareCount == 30; }},
      {"read ViewStartDeltaTimeEdit", [] { return StartStepKindParam == 0.001L; }},
      {"read ViewStartFullEkEdit", [] { return StartDeltaTime == 1e-13L; }},
      {"read ViewStartDeltaEkEdit", [] { return StartFullEk == 0.2L; }},
      {"read ViewStartMaxElEdit", [] { return StartDeltaEk == 0.5L; }},
      {"read ViewStartLidCheckBox", [] { return StartMaxEl == 3; }},
      // Without the lid its mass and pressure are not read.
      {"read ViewStartFormKindGroup", [] { return StartLid == 0; }},
      {"read ViewStartStepKindGroup", [] { return StartFormKind == 0; }},
      {"repaint", [] { return StartStepKind == 1; }},
  };
  std::vector<std::string> reads;
  std::vector<std::string> notStoredYet;
  window.onCall = [&](const std::string& entry) {
    if (entry.rfind("read ", 0) != 0 && entry != "repaint") return;
    if (std::find(reads.begin(), reads.end(), "repaint") != reads.end()) return;
    reads.push_back(entry);
    const std::size_t k = reads.size() - 1;
    if (k < lines.size() && !lines[k].second()) notStoredYet.push_back(entry);
  };
  window.At(1, [&] { Press(); });
  Press();

  // After the step kind's read the intake reads only the display settings'
  // controls, and then repaints.
  ASSERT_GE(reads.size(), lines.size());
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) EXPECT_EQ(reads[k], lines[k].first);
  EXPECT_EQ(reads.back(), "repaint");
  for (std::size_t k = lines.size() - 1; k + 1 < reads.size(); ++k)
    EXPECT_EQ(reads[k].rfind("read ViewSystem", 0), 0u) << reads[k];
  EXPECT_TRUE(notStoredYet.empty()) << notStoredYet.front();
}

/// One line of the intake: whether its global has left the old value.
struct TIntakeLine {
  const char* name;
  std::function<bool()> isNew;
};

// Each cycle visits every grid cell: the finest grid a Start takes has
// MaxSquareCount cells a side, counted after rounding to the nearest.
TEST_F(RunControllerTest, TheGridIsBoundedAtItsLargestCellCount) {
  const struct {
    const char* cells;         // the vessel's side over the grid step
    std::int32_t squareCount;  // 0: refused
  } cases[] = {{"4096", 4096}, {"4096,5", 4096}, {"4096,51", 0}, {"4097", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells);
    TFakeWindow w;
    w.edits[TControl::ViewConstLEdit] = c.cells;
    w.edits[TControl::ViewConstQEdit] = "1";
    if (c.squareCount != 0) {
      DravikRun::ReadParameters(w, ',');
      EXPECT_EQ(SquareCount, c.squareCount);
    } else {
      EXPECT_THROW(DravikRun::ReadParameters(w, ','), DravikRun::EStartRefused);
    }
  }
}

TEST_F(RunControllerTest, IntakeFailureKeepsTheFailingLineAndTheRestOld) {
  // Old values that no text of the fake gives.
  const auto setOld = [] {
    ConstL = ConstR0 = ConstQ = ConstU0 = ConstM = ConstK = ConstC = 777;
    ConstN = SquareCount = StartFormKind = StartStepKind = 77;
    StartStepKindParam = StartDeltaTime = StartFullEk = StartDeltaEk = StartMaxEl = 777;
  };
  const std::vector<TIntakeLine> lines = {
      {"ConstL", [] { return ConstL != 777; }},
      {"ConstR0", [] { return ConstR0 != 777; }},
      {"ConstQ", [] { return ConstQ != 777; }},
      {"ConstU0", [] { return ConstU0 != 777; }},
      {"ConstM", [] { return ConstM != 777; }},
      {"ConstK", [] { return ConstK != 777; }},
      {"ConstC", [] { return ConstC != 777; }},
      {"ConstN", [] { return ConstN != 77; }},
      {"SquareCount", [] { return SquareCount != 77; }},
      {"StartStepKindParam", [] { return StartStepKindParam != 777; }},
      {"StartDeltaTime", [] { return StartDeltaTime != 777; }},
      {"StartFullEk", [] { return StartFullEk != 777; }},
      {"StartDeltaEk", [] { return StartDeltaEk != 777; }},
      {"StartMaxEl", [] { return StartMaxEl != 777; }},
      {"StartFormKind", [] { return StartFormKind != 77; }},
      {"StartStepKind", [] { return StartStepKind != 77; }},
  };
  const struct {
    const char* name;
    std::function<void(TFakeWindow&)> edit;
    std::size_t failingLine;  // index into `lines`
    const char* message;
    TControl field;  // the field focused for correction
  } cases[] = {
      {"molecule count not a whole number",
       [](TFakeWindow& w) { w.edits[TControl::ViewConstNEdit] = "12a"; }, 7,
       "'12a' is not a valid integer value", TControl::ViewConstNEdit},
      {"molecule count with a fraction",
       [](TFakeWindow& w) { w.edits[TControl::ViewConstNEdit] = "1000,5"; }, 7,
       "'1000,5' is not a valid integer value", TControl::ViewConstNEdit},
      {"shipped comma texts under a point locale", [](TFakeWindow& w) { w.separator = '.'; }, 3,
       "'2,7613e-14' is not a valid floating point value", TControl::ViewConstU0Edit},
      {"empty first field", [](TFakeWindow& w) { w.edits[TControl::ViewConstLEdit] = ""; }, 0,
       "'' is not a valid floating point value", TControl::ViewConstLEdit},
      {"zero grid step", [](TFakeWindow& w) { w.edits[TControl::ViewConstQEdit] = "0"; }, 8,
       "Floating point division by zero", TControl::ViewConstQEdit},
      {"zero vessel and zero grid step",
       [](TFakeWindow& w) {
         w.edits[TControl::ViewConstLEdit] = "0";
         w.edits[TControl::ViewConstQEdit] = "0";
       },
       8, "Invalid floating point operation", TControl::ViewConstQEdit},
      {"grid count beyond 32 bits",
       [](TFakeWindow& w) { w.edits[TControl::ViewConstQEdit] = "1e-20"; }, 8,
       "Шаг подсчета поверхности слишком мал: сетка в 300000000000000 клеток по стороне "
       "сосуда, а допустимо не больше 4096. Увеличьте шаг подсчета поверхности.",
       TControl::ViewConstQEdit},
      {"grid of ten billion cells",
       [](TFakeWindow& w) { w.edits[TControl::ViewConstQEdit] = "3e-11"; }, 8,
       "Шаг подсчета поверхности слишком мал: сетка в 100000 клеток по стороне сосуда, а "
       "допустимо не больше 4096. Увеличьте шаг подсчета поверхности.",
       TControl::ViewConstQEdit},
      {"base step no number",
       [](TFakeWindow& w) { w.edits[TControl::ViewStartDeltaTimeEdit] = "1e-13s"; }, 10,
       "'1e-13s' is not a valid floating point value", TControl::ViewStartDeltaTimeEdit},
      {"last real field", [](TFakeWindow& w) { w.edits[TControl::ViewStartMaxElEdit] = "- 1"; }, 13,
       "'- 1' is not a valid floating point value", TControl::ViewStartMaxElEdit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    setOld();
    TFakeWindow w;
    TRunController run(w);
    c.edit(w);
    try {
      run.ViewStartButtonClick();
      ADD_FAILURE() << "Start did not fail";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    for (std::size_t k = 0; k < lines.size(); ++k)
      EXPECT_EQ(lines[k].isNew(), k < c.failingLine) << lines[k].name;
    // Neither the set-up nor the loop took place.
    ExpectRefusedStartBackAtThePanels(w, run, c.field);
  }
}

TEST_F(RunControllerTest, SquareCountIsTheNearestIntegerTiesToEven) {
  const struct {
    const char* l;
    const char* q;
    std::int32_t count;
  } cases[] = {
      {"30,5", "1", 30},    {"31,5", "1", 32},  {"61", "2", 30},
      {"63", "2", 32},      {"30,49", "1", 30}, {"30,51", "1", 31},
      {"3e-6", "1e-7", 30}, {"-2,5", "1", -2},  {"0", "1", 0},
  };
  for (const auto& c : cases) {
    window.edits[TControl::ViewConstLEdit] = c.l;
    window.edits[TControl::ViewConstQEdit] = c.q;
    controller.ReadParameters();
    EXPECT_EQ(SquareCount, c.count) << c.l << " / " << c.q;
  }
}

TEST_F(RunControllerTest, SetUpOrderAndResets) {
  // Leftovers of an earlier run that the set-up must reset.
  CurrentFullEl = 3;
  CurrentTime = 5;
  CurrentDeltaTime = 1;
  CurrentCycles = 50;
  CurrentCollisions = 4;
  CurrentError = 1;
  CurrentSysTime = 9;
  window.clock = {45000.5L};
  bool atomsEmptyAtSeed = false, builtAndResetAtStamp = false;
  window.onCall = [&](const std::string& entry) {
    if (entry == "seed") atomsEmptyAtSeed = Atoms.empty();
    if (entry == "now" && window.Entries("now").size() == 1) {
      builtAndResetAtStamp = Atoms.size() == static_cast<std::size_t>(ConstN) + 1 &&
                             CurrentFullEl == 0 && CurrentTime == 0 && CurrentDeltaTime == 0 &&
                             CurrentCycles == 1 && CurrentCollisions == 0 && CurrentError == 0 &&
                             CurrentSysTime == 0;
    }
  };
  window.At(1, [&] { Press(); });
  Press();

  const std::size_t repaint = Find("repaint");
  EXPECT_EQ(window.log[repaint + 1], "seed");
  EXPECT_EQ(window.log[repaint + 2], "now");
  // The rows written only now and then are cleared once the set-up stands.
  EXPECT_EQ(window.log[repaint + 3], "label ViewAverage");
  EXPECT_EQ(window.log[repaint + 4], "label ViewSaverage");
  EXPECT_EQ(window.log[repaint + 5], "label ViewCurrentPowerLabel");
  // and the lid's, written only in a run with the lid.
  EXPECT_EQ(window.log[repaint + 6], "label ViewCurrentLidAreaLabel");
  EXPECT_EQ(window.log[repaint + 7], "label ViewCurrentDensityLabel");
  EXPECT_EQ(window.log[repaint + 8], "read ViewStartMethodKindGroup") << "the first cycle begins";
  EXPECT_TRUE(atomsEmptyAtSeed);
  EXPECT_TRUE(builtAndResetAtStamp);
  EXPECT_EQ(StartStamp, 45000.5L);
}

TEST_F(RunControllerTest, EveryStartSeedsFromTheClockCounter) {
  const auto firstVelocities = [&](std::uint64_t counter) {
    window.clockCounter = counter;
    std::vector<long double> v;
    window.At(1, [&] {
      for (std::int32_t k = 1; k <= ConstN; ++k) v.push_back(Atoms[k].VX);
      Press();
    });
    Press();
    return v;
  };
  const auto a = firstVelocities(1);
  const auto b = firstVelocities(2);
  const auto c = firstVelocities(1);
  EXPECT_EQ(a, c);
  EXPECT_NE(a, b);
}

// ---- The cycle ------------------------------------------------------------------

TEST_F(RunControllerTest, CycleOrderAndTheFirstCycle) {
  std::vector<long double> startX, startY, startVX;
  long double startEk = 0;
  bool unmovedInFirstCycle = false, movedInSecondCycle = false;
  bool accountedBeforeCommit = false;
  window.onCall = [&](const std::string& entry) {
    if (entry == "now" && startX.empty()) {  // the start stamp, right after InitAtoms
      for (std::int32_t k = 1; k <= ConstN; ++k) {
        startX.push_back(Atoms[k].X);
        startY.push_back(Atoms[k].Y);
        startVX.push_back(Atoms[k].VX);
      }
      startEk = CurrentFullEk;
    }
    if (entry != "events") return;
    bool same = true, sameVelocity = true;
    for (std::int32_t k = 1; k <= ConstN; ++k) {
      same = same && Atoms[k].X == startX[k - 1] && Atoms[k].Y == startY[k - 1];
      sameVelocity = sameVelocity && Atoms[k].VX == startVX[k - 1];
    }
    if (CurrentCycles == 1) unmovedInFirstCycle = same;
    if (CurrentCycles == 2) {
      movedInSecondCycle = !same;
      // The second cycle's accounting saw the state its step started from,
      // which is still the start configuration.
      accountedBeforeCommit = !sameVelocity && CurrentFullEk == startEk;
    }
  };
  window.At(1, [&] {
    // After the first cycle: one step computed, and the model time is that step.
    EXPECT_EQ(CurrentDeltaTime, 1e-13L);
    EXPECT_EQ(CurrentTime, CurrentDeltaTime);
    EXPECT_EQ(window.labels[TControl::ViewCurrentTimeLabel], "1E-13");
    EXPECT_EQ(window.labels[TControl::ViewCurrentDeltaTimeLabel], "1E-13");
    EXPECT_EQ(window.labels[TControl::ViewCurrentCyclesLabel], "1");
  });
  window.At(3, [&] { Press(); });
  Press();

  EXPECT_TRUE(unmovedInFirstCycle) << "the first step has length 0";
  EXPECT_TRUE(movedInSecondCycle);
  EXPECT_TRUE(accountedBeforeCommit);

  // The window calls of the controller's own steps, cycle after cycle:
  // scheme, limiter (the step), clock, frame, labels, event pass, quit test.
  std::vector<std::string> steps;
  for (std::size_t k = Find("repaint") + 3; k < window.log.size(); ++k) {
    const std::string& e = window.log[k];
    if (e == "read ViewStartMethodKindGroup" || e == "read ViewStartDeltaTimeCheckBox" ||
        e == "now" || e == "frame" || e == "events" || e == "terminated?" ||
        e == "label ViewCurrentTimeLabel" || e.rfind("visible", 0) == 0)
      steps.push_back(e);
  }
  const std::vector<std::string> cycle = {"read ViewStartMethodKindGroup",
                                          "read ViewStartDeltaTimeCheckBox",
                                          "now",
                                          "frame",
                                          "label ViewCurrentTimeLabel",
                                          "events",
                                          "terminated?"};
  std::vector<std::string> expected;
  for (int k = 0; k < 3; ++k) expected.insert(expected.end(), cycle.begin(), cycle.end());
  expected.insert(expected.end() - 1, {"visible ViewMainPanel 0", "visible ViewStartPanel 1"});
  EXPECT_EQ(steps, expected);
}

TEST_F(RunControllerTest, TimeBookkeepingUnderEveryScheme) {
  // Under the adaptive policy the step changes from cycle to cycle; the model
  // time is the running sum of the steps computed so far.
  window.items[TControl::ViewStartStepKindGroup] = 1;
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    window.items[TControl::ViewStartMethodKindGroup] = method;
    std::vector<long double> steps, times;
    window.onEvents = [&] {
      steps.push_back(CurrentDeltaTime);
      times.push_back(CurrentTime);
    };
    window.At(20, [&] { Press(); });
    Press();
    ASSERT_EQ(steps.size(), 20u);
    long double sum = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      sum += steps[k];
      EXPECT_EQ(times[k], sum) << "cycle " << k + 1;
    }
    EXPECT_NE(steps.front(), steps.back());
  }
}

TEST_F(RunControllerTest, TheSelectedSchemeMakesTheStep) {
  using TStep = void (*)();
  const TStep schemes[] = {StepVerlet, StepRungeKutta, StepEuler};
  for (int method : {0, 1, 2}) {
    SCOPED_TRACE(method);
    window.items[TControl::ViewStartMethodKindGroup] = method;
    // The state right before and right after the integration of cycle 2: the
    // scheme runs between the read of the method group and the step
    // computation that reads the limiter.
    TAtom before, after;
    long double step = 0;
    window.onCall = [&](const std::string& entry) {
      if (CurrentCycles != 2) return;
      if (entry == "read ViewStartMethodKindGroup") {
        before = Atoms;
        step = CurrentDeltaTime;
      }
      if (entry == "read ViewStartDeltaTimeCheckBox") after = Atoms;
    };
    window.At(2, [&] { Press(); });
    Press();
    window.onCall = nullptr;
    ASSERT_GT(step, 0);

    for (int replay : {0, 1, 2}) {
      Atoms = before;
      CurrentDeltaTime = step;
      schemes[replay]();
      bool same = true;
      for (std::int32_t k = 1; k <= ConstN; ++k)
        same = same && Atoms[k].NextX == after[k].NextX && Atoms[k].NextVX == after[k].NextVX &&
               Atoms[k].NextVY == after[k].NextVY;
      EXPECT_EQ(same, replay == method) << "replayed with scheme " << replay;
    }
  }
}

TEST_F(RunControllerTest, SchemeAndLimiterAreReadInEveryCycle) {
  window.items[TControl::ViewStartStepKindGroup] = 1;  // adaptive: larger than the base step
  std::vector<long double> steps;
  window.onEvents = [&] { steps.push_back(CurrentDeltaTime); };
  window.At(3, [&] { window.checks[TControl::ViewStartDeltaTimeCheckBox] = true; });
  window.At(5, [&] {
    // No scheme from now on: the state stays where the last step left it.
    window.items[TControl::ViewStartMethodKindGroup] = -1;
  });
  std::vector<long double> x5, x7;
  window.At(6, [&] {
    for (std::int32_t k = 1; k <= ConstN; ++k) x5.push_back(Atoms[k].X);
  });
  window.At(7, [&] {
    for (std::int32_t k = 1; k <= ConstN; ++k) x7.push_back(Atoms[k].X);
    Press();
  });
  Press();

  EXPECT_EQ(window.Entries("read ViewStartMethodKindGroup").size(), 7u);
  EXPECT_EQ(window.Entries("read ViewStartDeltaTimeCheckBox").size(), 7u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_GT(steps[k], 1e-13L) << "cycle " << k + 1;
  for (std::size_t k = 3; k < 7; ++k) EXPECT_EQ(steps[k], 1e-13L) << "cycle " << k + 1;
  EXPECT_EQ(x5, x7);
}

TEST_F(RunControllerTest, SystemTimeFollowsTheClock) {
  // Stamp, then one clock reading per cycle, in days.
  window.clock = {45000.25L, 45000.25L, 45000.75L, 45000.0L};
  window.labels[TControl::ViewCurrentPowerLabel] = "old";
  std::vector<std::string> sysTime, power;
  window.onEvents = [&] {
    sysTime.push_back(window.labels[TControl::ViewCurrentSysTimeLabel]);
    power.push_back(window.labels[TControl::ViewCurrentPowerLabel]);
  };
  window.At(3, [&] { Press(); });
  Press();
  EXPECT_EQ(sysTime, (std::vector<std::string>{"0", "43200", "-21600"}));
  // The first cycle's clock has not moved: no rate yet, and not the old one.
  EXPECT_EQ(power, (std::vector<std::string>{"—", "4,62962962962963E-5", "-0,000138888888888889"}));
}

// The two 600-cycle means are written only at multiples of 600: before the
// first of them a run shows a dash, never the run before's means.
TEST_F(RunControllerTest, SixHundredCycleMeansShowNothingOfTheRunBefore) {
  window.edits[TControl::ViewConstNEdit] = "2";
  window.labels[TControl::ViewAverage] = "old";
  window.labels[TControl::ViewSaverage] = "old";
  std::string averageA, surfaceA;
  std::vector<std::string> seen;
  const auto look = [&] {
    seen.push_back(window.labels[TControl::ViewAverage] + " | " +
                   window.labels[TControl::ViewSaverage]);
  };
  window.At(1, look);
  window.At(599, look);
  window.At(600, [&] {
    EXPECT_NE(EpWindowTotal, 0);
    averageA = RealToText(EpWindowTotal / 600, ',');
    surfaceA = RealToText(LengthWindowTotal / 600, ',');
    EXPECT_EQ(window.labels[TControl::ViewAverage], averageA);
    EXPECT_EQ(window.labels[TControl::ViewSaverage], surfaceA);
    Press();
  });
  Press();
  EXPECT_EQ(CurrentCycles, 601);
  // Run B: from its first cycle to cycle 599 neither of run A's means.
  window.edits[TControl::ViewStartFullEkEdit] = "0,4";
  window.At(1, look);
  window.At(150, look);
  window.At(599, look);
  window.At(600, [&] {
    EXPECT_EQ(window.labels[TControl::ViewAverage], RealToText(EpWindowTotal / 600, ','));
    EXPECT_NE(window.labels[TControl::ViewAverage], averageA);
    Press();
  });
  Press();
  EXPECT_EQ(seen, std::vector<std::string>(5, "— | —"));
}

TEST_F(RunControllerTest, FlagsLeftByTheWindowAreNotReportedAsErrors) {
  window.staleFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;
  window.clock = {45000.25L, 45000.5L};
  window.At(5, [&] { Press(); });
  Press();
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(CurrentCycles, 6);
  EXPECT_EQ(SquareCount, 30);
  EXPECT_EQ(window.labels[TControl::ViewCurrentCyclesLabel], "5");
  EXPECT_EQ(window.labels[TControl::ViewCurrentSysTimeLabel], "21600");
}

// ---- Pause, Stop, nested Start, closing ------------------------------------------

TEST_F(RunControllerTest, PauseWaitsAfterTheCycleAndContinueResumes) {
  std::vector<std::int32_t> passCycles;
  std::vector<std::size_t> labelsAtPass;
  window.onEvents = [&] {
    passCycles.push_back(CurrentCycles);
    labelsAtPass.push_back(window.Entries("label ").size());
  };
  window.At(2, [&] {
    PressPause();
    EXPECT_TRUE(controller.Paused());
    EXPECT_EQ(window.kinds[TControl::ViewPauseButton], TBitBtnKind::bkRetry);
    EXPECT_EQ(window.captions[TControl::ViewPauseButton], "Продолжить");
  });
  window.At(2, [] {});
  window.At(2, [] {});
  window.At(2, [&] { PressPause(); });
  window.At(4, [&] { Press(); });
  Press();

  EXPECT_EQ(passCycles, (std::vector<std::int32_t>{1, 2, 2, 2, 2, 3, 4}));
  EXPECT_EQ(labelsAtPass[1], labelsAtPass[4]) << "nothing is shown while paused";
  EXPECT_EQ(CurrentCycles, 5);
  ExpectIdle();
}

TEST_F(RunControllerTest, OnlyThePauseSleepsUntilAnEvent) {
  // A running cycle takes what is pending and goes on; only the pause may
  // sleep in its event pass, and it does so in every pass until Continue.
  window.At(2, [&] { PressPause(); });
  window.At(2, [] {});
  window.At(2, [&] { PressPause(); });
  window.At(4, [&] { Press(); });
  Press();

  std::vector<std::string> passes;
  for (const auto& entry : window.log)
    if (entry == "events" || entry == "wait") passes.push_back(entry);
  EXPECT_EQ(passes,
            (std::vector<std::string>{"events", "events", "wait", "wait", "events", "events"}));
  ExpectIdle();
}

TEST_F(RunControllerTest, PauseThenStopEndsTheRunAndTheNextStartIsUnpaused) {
  window.At(2, [&] { PressPause(); });
  window.At(2, [&] { Press(); });
  Press();
  EXPECT_EQ(CurrentCycles, 3);
  EXPECT_EQ(window.eventPasses, 3) << "cycle 1, cycle 2 (Pause), one wait (Stop)";
  ExpectIdle();

  // Even a Pause flag set while idle does not carry into the new run.
  PressPause();
  bool pausedAtIntake = true;
  window.onCall = [&](const std::string& entry) {
    if (entry == "read ViewConstLEdit") pausedAtIntake = controller.Paused();
  };
  window.At(1, [&] { Press(); });
  Press();
  EXPECT_FALSE(pausedAtIntake);
  ExpectIdle();
}

TEST_F(RunControllerTest, NestedStartRunsInsideTheEventPass) {
  std::vector<std::int32_t> passCycles;
  window.onEvents = [&] { passCycles.push_back(CurrentCycles); };
  window.At(2, [&] {
    Press();  // Stop
    Press();  // Start, nested: returns when its own run has ended
    EXPECT_FALSE(controller.Running());
  });
  window.At(3, [&] { Press(); });  // stops the nested run in its third cycle
  Press();

  EXPECT_EQ(passCycles, (std::vector<std::int32_t>{1, 2, 1, 2, 3}));
  EXPECT_EQ(window.Entries("seed").size(), 2u);
  // The nested run counted to 4; the outer cycle then finished with its
  // own increment and its loop ended at the test.
  EXPECT_EQ(CurrentCycles, 5);
  ExpectIdle();
}

TEST_F(RunControllerTest, FailedNestedStartEndsTheEarlierLoopToo) {
  std::string reported;
  window.At(2, [&] {
    Press();                                        // Stop
    window.edits[TControl::ViewConstNEdit] = "50";  // more molecules than the running loop has
    window.edits[TControl::ViewConstQEdit] = "0";
    try {
      Press();  // Start, nested; fails after taking the new count over
    } catch (const std::exception& e) {
      reported = e.what();  // the window reports it and goes on with its events
    }
  });
  Press();

  EXPECT_EQ(reported, "Floating point division by zero");
  EXPECT_EQ(window.eventPasses, 2) << "no cycle after the failed Start";
  EXPECT_EQ(ConstN, 50);
  ExpectIdle();  // the refused Start left no run behind
}

TEST_F(RunControllerTest, ClosingTheWindowEndsTheProgramFromTheLoop) {
  const struct {
    const char* name;
    std::function<void(RunControllerTest&)> script;
    std::int32_t cycles;
    int passes;
  } cases[] = {
      {"while running",
       [](RunControllerTest& t) { t.window.At(3, [&t] { t.window.terminated = true; }); }, 3, 3},
      {"while paused",
       [](RunControllerTest& t) {
         t.window.At(2, [&t] { t.PressPause(); });
         t.window.At(2, [] {});
         t.window.At(2, [&t] { t.window.terminated = true; });
       },
       2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    window = TFakeWindow();
    c.script(*this);
    EXPECT_THROW(Press(), TProgramEnded);
    EXPECT_EQ(window.endProgramCalls, 1);
    EXPECT_EQ(CurrentCycles, c.cycles);
    EXPECT_EQ(window.eventPasses, c.passes);
    EXPECT_EQ(window.log.back(), "terminated?") << "nothing runs after the quit test";
    // The process would be gone; put the flags back for the next case.
    if (controller.Paused()) PressPause();
    Press();
  }
}

// ---- A molecule leaves the vessel -----------------------------------------------------

/// Beyond the limits of the escape test: 2L to the right and above, -L to the
/// left and below.
bool Escaped(const TAtomRec& a) {
  return !(a.X <= 2 * ConstL && a.Y <= 2 * ConstL && a.X >= -ConstL && a.Y >= -ConstL);
}
bool InVessel(const TAtomRec& a) { return a.X >= 0 && a.X <= ConstL && a.Y >= 0 && a.Y <= ConstL; }

TEST_F(RunControllerTest, FirstEscapePausesOnceWithAWarningAndContinueGoesOn) {
  // A step so long that molecules fly out in the third cycle. The runaway
  // rule, which would warn a cycle earlier, is off: this is the escape alone.
  window.edits[TControl::ViewStartDeltaTimeEdit] = "2e-11";
  controller.Watchdog().SetShiftLimit(0);
  std::int32_t escapeCycle = 0;
  std::size_t warningsAtEscape = 0;
  int pausedPasses = 0, escapedMolecules = 0, keptMolecules = 0;
  bool allKept = true;
  window.onEvents = [&] {
    if (CurrentError == 0) {
      EXPECT_FALSE(controller.Paused());
      return;
    }
    if (escapeCycle == 0) {
      // The cycle's frame and indicators were shown, then the pause and the
      // warning, before this event pass.
      escapeCycle = CurrentCycles;
      warningsAtEscape = window.warnings.size();
      const std::size_t warning = Find("warning");
      ASSERT_LT(warning, window.log.size());
      EXPECT_EQ(window.log[warning - 3].rfind("label ", 0), 0u);
      EXPECT_EQ(window.log[warning - 2], "kind ViewPauseButton bkRetry");
      EXPECT_EQ(window.log[warning - 1], "caption ViewPauseButton Продолжить");
      EXPECT_EQ(window.log[warning + 1], "events");
      EXPECT_EQ(window.labels[TControl::ViewCurrentErrorLabel], "1");
    }
    if (controller.Paused()) {
      EXPECT_EQ(CurrentCycles, escapeCycle);
      if (++pausedPasses == 3) PressPause();  // Continue
      return;
    }
    // Every molecule still within the limits is kept in the vessel.
    for (std::int32_t k = 1; k <= ConstN; ++k) {
      if (Escaped(Atoms[k])) {
        ++escapedMolecules;
      } else {
        ++keptMolecules;
        allKept = allKept && InVessel(Atoms[k]);
      }
    }
    if (CurrentCycles == escapeCycle + 20) Press();
  };
  Press();

  ASSERT_GT(escapeCycle, 1);
  EXPECT_EQ(warningsAtEscape, 1u);
  EXPECT_EQ(window.warnings, std::vector<std::string>{DravikRun::EscapeWarning(escapeCycle)});
  EXPECT_EQ(window.warnings[0].find("Молекула покинула сосуд в цикле " +
                                    std::to_string(escapeCycle) + "."),
            0u);
  EXPECT_EQ(pausedPasses, 3) << "the pass of the cycle itself and two waits";
  EXPECT_EQ(CurrentError, 1);
  EXPECT_GT(escapedMolecules, 0);
  EXPECT_GT(keptMolecules, 0);
  EXPECT_TRUE(allKept);
  ExpectIdle();

  // The next run (the same seed, so the same escape) starts clean, warns
  // again at its own escape, and Stop ends it there as after a Pause.
  window.onEvents = [&] {
    if (controller.Paused()) Press();
  };
  Press();
  EXPECT_EQ(window.warnings.size(), 2u);
  EXPECT_EQ(CurrentCycles, escapeCycle + 1);
  ExpectIdle();
}

// A step far too long: the watchdog sees the runaway in the cycle of the
// first long step, before any molecule has left, and pauses; after Continue
// it keeps watching: the escape that follows warns too, the runaway again
// only a thousand cycles later, and the label counts the molecules outside.
TEST_F(RunControllerTest, RunawayWarnsBeforeTheEscapeAndTheWatchGoesOnAfterContinue) {
  window.edits[TControl::ViewStartDeltaTimeEdit] = "2e-11";
  struct TWarned {
    std::int32_t cycle;
    DravikRun::TWatchEvent event;
  };
  std::vector<TWarned> warned;
  std::int32_t firstEscape = 0;
  bool labelFollowsCount = true;
  window.onEvents = [&] {
    if (CurrentError != 0 && firstEscape == 0) firstEscape = CurrentCycles;
    const std::string& label = window.labels[TControl::ViewCurrentOutsideLabel];
    labelFollowsCount = labelFollowsCount && label == DravikRun::OutsideCaption(CurrentOutside);
    if (controller.Paused()) {
      warned.push_back({CurrentCycles, controller.LastWarning()});
      PressPause();  // Continue at once
    } else if (CurrentCycles >= 2200) {
      Press();
    }
  };
  window.maxEventPasses = 3000;
  Press();

  ASSERT_GE(warned.size(), 3u);
  ASSERT_EQ(window.warnings.size(), warned.size()) << "one warning a pause";
  EXPECT_EQ(warned[0].event, DravikRun::TWatchEvent::Runaway);
  EXPECT_LT(warned[0].cycle, firstEscape);
  EXPECT_EQ(window.warnings[0],
            DravikRun::RunawayWarning(warned[0].cycle, DravikRun::DefaultShiftLimit, ','));
  EXPECT_NE(window.warnings[0].find("В цикле " + std::to_string(warned[0].cycle) +
                                    " молекула сместилась за один шаг больше чем на 0,15 r0"),
            std::string::npos);
  EXPECT_NE(window.warnings[0].find("«Ограничить максимальный шаг базовым шагом»"),
            std::string::npos);
  EXPECT_EQ(warned[1].event, DravikRun::TWatchEvent::Escape);
  EXPECT_EQ(warned[1].cycle, firstEscape);
  EXPECT_EQ(window.warnings[1], DravikRun::EscapeWarning(firstEscape));
  // Later warnings: never two of a kind within a thousand cycles, and the
  // runaway, which goes on, warns again.
  bool repeated = false;
  for (std::size_t i = 0; i < warned.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (warned[j].event == warned[i].event) {
        EXPECT_GE(warned[i].cycle - warned[j].cycle, DravikRun::WarningInterval);
      }
    }
    repeated = repeated || (i > 1 && warned[i].event == DravikRun::TWatchEvent::Runaway);
  }
  EXPECT_TRUE(repeated);
  EXPECT_GT(CurrentOutside, 0);
  EXPECT_TRUE(labelFollowsCount);
  EXPECT_EQ(window.labels[TControl::ViewCurrentOutsideLabel],
            "Молекул вне сосуда: " + std::to_string(CurrentOutside));
  ExpectIdle();

  // The next Start clears the label, and a sound run never sets it.
  window.edits[TControl::ViewStartDeltaTimeEdit] = "1e-13";
  window.onEvents = nullptr;
  window.At(50, [&] { Press(); });
  const std::size_t from = window.log.size();
  Press();
  EXPECT_EQ(window.labels[TControl::ViewCurrentOutsideLabel], "");
  EXPECT_EQ(std::count(window.log.begin() + static_cast<std::ptrdiff_t>(from), window.log.end(),
                       "label ViewCurrentOutsideLabel"),
            1);
  EXPECT_EQ(window.warnings.size(), warned.size());
}

// A step three times the base step at a hundred molecules: no molecule moves
// far in one step, but the close encounters add energy. Once the run has
// settled the watchdog pauses it with the energy's warning.
TEST_F(RunControllerTest, AnEnergyDriftPausesTheRunWithItsWarning) {
  window.edits[TControl::ViewConstNEdit] = "100";
  window.edits[TControl::ViewStartDeltaTimeEdit] = "3e-13";
  std::vector<std::int32_t> pausedAt;
  window.onEvents = [&] {
    if (controller.Paused()) {
      pausedAt.push_back(CurrentCycles);
      EXPECT_EQ(controller.LastWarning(), DravikRun::TWatchEvent::EnergyDrift);
      EXPECT_GT(controller.Watchdog().EnergyError(), DravikRun::DefaultEnergyLimit);
      PressPause();
    } else if (CurrentCycles >= 300) {
      Press();
    }
  };
  Press();

  ASSERT_EQ(pausedAt.size(), 1u) << "once in a thousand cycles";
  EXPECT_GE(pausedAt[0], DravikRun::EnergySettleCycles);
  EXPECT_EQ(CurrentOutside, 0);
  EXPECT_EQ(window.warnings, std::vector<std::string>{DravikRun::EnergyDriftWarning(
                                 pausedAt[0], DravikRun::DefaultEnergyLimit, ',')});
  EXPECT_EQ(window.warnings[0].find("В цикле " + std::to_string(pausedAt[0]) +
                                    " погрешность энергии превысила 5 % средней кинетической "
                                    "энергии"),
            0u);
  ExpectIdle();
}

// The watchdog only looks: a run that it pauses again and again, continued
// at once each time, ends in the same state, to the bit, as the same run
// with its rules off (its escapes still pause it).
TEST_F(RunControllerTest, TheWatchdogChangesNothingOfTheRun) {
  window.edits[TControl::ViewConstNEdit] = "100";
  window.edits[TControl::ViewStartDeltaTimeEdit] = "4e-13";
  const auto run = [&](bool watched) {
    controller.Watchdog().SetShiftLimit(watched ? DravikRun::DefaultShiftLimit : 0);
    controller.Watchdog().SetEnergyLimit(watched ? DravikRun::DefaultEnergyLimit : 0);
    std::vector<DravikRun::TWatchEvent> events;
    window.onEvents = [&] {
      if (controller.Paused()) {
        events.push_back(controller.LastWarning());
        PressPause();
      } else if (CurrentCycles >= 200) {
        Press();
      }
    };
    Press();
    std::vector<long double> state = {CurrentTime, CurrentDeltaTime, CurrentFullEk, CurrentFullEp,
                                      CurrentMinR};
    for (std::int32_t k = 1; k <= ConstN; ++k)
      state.insert(state.end(), {Atoms[k].X, Atoms[k].Y, Atoms[k].VX, Atoms[k].VY});
    return std::pair(events, state);
  };
  const auto [watchedEvents, watched] = run(true);
  const auto [plainEvents, plain] = run(false);

  EXPECT_NE(std::find(watchedEvents.begin(), watchedEvents.end(), DravikRun::TWatchEvent::Runaway),
            watchedEvents.end());
  EXPECT_GT(watchedEvents.size(), plainEvents.size());
  ASSERT_EQ(watched.size(), plain.size());
  for (std::size_t i = 0; i < watched.size(); ++i)
    ASSERT_TRUE(DravikTestSupport::SameBits(watched[i], plain[i])) << i;
}

// ---- The warning at Start ---------------------------------------------------------

// The heuristic policy divides the adaptive step by the energy per molecule;
// at a low start energy the first step is many base steps long, which wrecks
// the run in its first cycles. The run says so and asks in its first cycle,
// which moves nothing, once that step is computed and shown.
TEST_F(RunControllerTest, StartAsksBeforeAFirstStepBeyondTheBaseStep) {
  const struct {
    const char* name;
    int policy;
    const char* param;
    const char* startEk;
    bool limiter;
    bool asked;
  } cases[] = {
      {"heuristic at 0.2: 11 base steps", 2, "0,1", "2e-1", false, true},
      {"heuristic at 2: just beyond", 2, "0,1", "2", false, true},
      {"heuristic at 3: shorter than base", 2, "0,1", "3", false, false},
      {"limiter ticked", 2, "0,1", "2e-1", true, false},
      {"parameter above the energy: adaptive", 2, "1", "2e-1", false, false},
      {"adaptive", 1, "0,1", "2e-1", false, false},
      {"base", 0, "0,1", "2e-1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    TFakeWindow fake;
    TRunController run(fake);
    fake.items[TControl::ViewStartStepKindGroup] = c.policy;
    fake.edits[TControl::ViewStartStepKindEdit] = c.param;
    fake.edits[TControl::ViewStartFullEkEdit] = c.startEk;
    fake.checks[TControl::ViewStartDeltaTimeCheckBox] = c.limiter;
    long double firstStep = 0;
    fake.At(1, [&] {
      firstStep = CurrentDeltaTime;
      run.ViewStartButtonClick();
    });
    run.ViewStartButtonClick();
    ASSERT_EQ(fake.questions.size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_GT(firstStep, 1e-13L);
    EXPECT_EQ(fake.questions[0], DravikRun::FirstStepWarning(firstStep / 1e-13L, ','));
    // After the first cycle's frame and indicators, before its event pass.
    const auto at = [&](const std::string& entry) {
      return std::find(fake.log.begin(), fake.log.end(), entry) - fake.log.begin();
    };
    EXPECT_LT(at("label ViewCurrentErrorLabel"), at("confirm"));
    EXPECT_LT(at("confirm"), at("events"));
  }
}

TEST_F(RunControllerTest, DecliningTheStartWarningEndsTheStartAsStopDoes) {
  window.items[TControl::ViewStartStepKindGroup] = 2;
  window.edits[TControl::ViewStartStepKindEdit] = "0,1";
  window.confirmAnswer = false;
  Press();
  ASSERT_EQ(window.questions.size(), 1u);
  EXPECT_NE(window.questions[0].find("Первый шаг по времени будет в 11,"), std::string::npos)
      << window.questions[0];
  EXPECT_NE(window.questions[0].find("«Ограничить максимальный шаг базовым шагом»"),
            std::string::npos);
  EXPECT_EQ(window.eventPasses, 0) << "nothing after the first cycle";
  EXPECT_EQ(window.Entries("frame").size(), 1u);
  EXPECT_EQ(CurrentCycles, 1);
  ExpectIdle();

  // Asked again at the next Start; going on runs the long step (here Stop
  // ends the run in the next cycle).
  window.confirmAnswer = true;
  window.At(2, [&] { Press(); });
  Press();
  EXPECT_EQ(window.questions.size(), 2u);
  EXPECT_EQ(CurrentCycles, 3) << "a Stop in an event pass counts that cycle";
  EXPECT_GT(CurrentTime, 10e-13L);
  ExpectIdle();
}

// ---- Errors inside a run ------------------------------------------------------------

TEST_F(RunControllerTest, ZeroBaseStepFailsInTheFrequencyRow) {
  window.edits[TControl::ViewStartDeltaTimeEdit] = "0";
  const TControl unwritten[] = {
      TControl::ViewCurrentFrequencyLabel, TControl::ViewCurrentFullTLabel,
      TControl::ViewCurrentDispersLabel,   TControl::ViewCurrentPressureLabel,
      TControl::ViewCurrentSysTimeLabel,
  };
  try {
    Press();
    ADD_FAILURE() << "the run did not fail";
  } catch (const EFloatError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  EXPECT_EQ(CurrentCollisions, 0);
  EXPECT_EQ(window.eventPasses, 0);
  for (TControl label : unwritten)
    EXPECT_EQ(window.labels.count(label), 0u) << TFakeWindow::Name(label);
  EXPECT_EQ(window.labels.size(), 21u) << "rows 1, 2 and 5 to 18, and the five cleared";
  for (TControl label :
       {TControl::ViewAverage, TControl::ViewSaverage, TControl::ViewCurrentPowerLabel,
        TControl::ViewCurrentLidAreaLabel, TControl::ViewCurrentDensityLabel})
    EXPECT_EQ(window.labels[label], "—") << TFakeWindow::Name(label);
  EXPECT_EQ(window.labels[TControl::ViewCurrentTimeLabel], "0");
  EXPECT_EQ(window.labels[TControl::ViewCurrentCyclesLabel], "1");

  // Start failed: Pause only toggles; Stop returns to the panels.
  ExpectRunningLayout();
  PressPause();
  EXPECT_TRUE(controller.Paused());
  EXPECT_EQ(window.captions[TControl::ViewPauseButton], "Продолжить");
  EXPECT_EQ(window.eventPasses, 0);
  Press();
  ExpectIdle();
}

// A block that cannot be placed is refused at the set-up with the reason,
// before the repaint, the seed or any change of the model: the molecules of
// the run before stay, the window is back at the panels with the count
// focused, and a placeable block starts as ever.
TEST_F(RunControllerTest, ABlockThatCannotBePlacedIsRefusedAtStart) {
  const struct {
    const char* name;
    const char* n;
    int shape;
    std::string message;
  } cases[] = {
      {"letter P of 2", "2", 1, "Форма «Буква П» требует не меньше 3 молекул, а задано 2."},
      {"letter P of 1", "1", 1, "Форма «Буква П» требует не меньше 3 молекул, а задано 1."},
      {"rectangle of none", "0", 0,
       "Форма «Прямоугольник» требует не меньше 1 молекулы, а задано 0."},
      {"20000 in the opening vessel", "20000", 1,
       "Блок молекул не помещается в сосуд: форма «Буква П» на 20000 — это 180 × 180 узлов "
       "решётки. Увеличьте «Линейный размер сосуда» или уменьшите «Количество молекул» либо "
       "«Коэффициент равновесности»."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    TFakeWindow w;
    TRunController run(w);
    w.At(2, [&] { run.ViewStartButtonClick(); });
    run.ViewStartButtonClick();  // a run of 8 to stay behind
    const TAtom before = Atoms;

    w.edits[TControl::ViewConstNEdit] = c.n;
    w.items[TControl::ViewStartFormKindGroup] = c.shape;
    w.log.clear();
    try {
      run.ViewStartButtonClick();
      ADD_FAILURE() << "Start was not refused";
    } catch (const DravikRun::EStartRefused& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(Atoms.size(), before.size());
    EXPECT_TRUE(std::equal(Atoms.begin(), Atoms.end(), before.begin(),
                           [](const TAtomRec& a, const TAtomRec& b) { return a.X == b.X; }));
    ExpectRefusedStartBackAtThePanels(w, run, TControl::ViewConstNEdit);

    w.edits[TControl::ViewConstNEdit] = "8";
    w.items[TControl::ViewStartFormKindGroup] = 0;
    w.At(1, [&] { run.ViewStartButtonClick(); });
    run.ViewStartButtonClick();
    EXPECT_EQ(ConstN, 8);
    EXPECT_FALSE(run.Running());
  }
}

// A window whose picture no one sees (the recorder's) gets no frame: the
// frame drawing is not asked for anything, and the rest of the cycle is as
// ever. A molecule far outside then costs nothing at all.
TEST_F(RunControllerTest, AWindowWithoutAPictureGetsNoFrames) {
  window.showsPicture = false;
  window.At(3, [&] { Press(); });
  Press();
  EXPECT_TRUE(window.Entries("frame").empty());
  EXPECT_TRUE(window.Entries("read ViewStartCenterCheckBox").empty());
  EXPECT_EQ(window.Entries("events").size(), 3u);
  EXPECT_EQ(window.labels[TControl::ViewCurrentCyclesLabel], "3");
}

TEST_F(RunControllerTest, StepErrorEndsTheCycleBeforeItsLaterSteps) {
  // Without U0 the molecules start at rest, and the heuristic policy divides
  // a zero kinetic energy by N * U0 = 0 in the first cycle.
  window.edits[TControl::ViewConstU0Edit] = "0";
  window.edits[TControl::ViewStartStepKindEdit] = "0,1";
  window.items[TControl::ViewStartStepKindGroup] = 2;
  try {
    Press();
    ADD_FAILURE() << "the run did not fail";
  } catch (const EFloatError& e) {
    EXPECT_STREQ(e.what(), "Invalid floating point operation");
  }
  EXPECT_EQ(CurrentDeltaTime, 0);
  EXPECT_EQ(CurrentTime, 0);
  // No row of the cycle written: only the five the set-up cleared.
  EXPECT_EQ(window.labels.size(), 5u);
  EXPECT_EQ(window.eventPasses, 0);
  ExpectRunningLayout();
  Press();
  ExpectIdle();
}

// The intake reads every edit field of the parameter table with the
// conversion the table names, the one the recorder checks an option's text
// with before the run reads it.
TEST_F(RunControllerTest, IntakeReadsEveryEditOfTheParameterTableAsItsKind) {
  for (const DravikBase::TParameter& row : DravikBase::ParameterTable) {
    if (row.Kind != TParameterKind::Real && row.Kind != TParameterKind::Int) continue;
    SCOPED_TRACE(TFakeWindow::Name(row.Control));
    TFakeWindow panels;
    panels.edits[row.Control] = "1,5x";
    // The lid's fields are read when the lid is ticked.
    panels.checks[TControl::ViewStartLidCheckBox] = true;
    try {
      DravikRun::ReadParameters(panels, ',');
      ADD_FAILURE() << "the intake did not read it";
    } catch (const DravikBase::EConvertError& e) {
      EXPECT_STREQ(e.what(), row.Kind == TParameterKind::Real
                                 ? "'1,5x' is not a valid floating point value"
                                 : "'1,5x' is not a valid integer value");
    }
  }
}

}  // namespace

// ---- Observers of the runs ------------------------------------------------------------

/// Writes what it is told, with the cycle the model is in, into the window's
/// log, so that its calls are ordered among the window's.
class TLoggingObserver : public DravikRun::IRunObserver {
 public:
  explicit TLoggingObserver(TFakeWindow& window) : window_(window) {}
  void RunSetUp() override { window_.log.push_back("observer set-up"); }
  void CycleDone() override {
    std::string entry = "observer cycle ";
    entry += std::to_string(CurrentCycles);
    window_.log.push_back(entry);
  }
  void RunEnded() override { window_.log.push_back("observer ended"); }

 private:
  TFakeWindow& window_;
};

TEST_F(RunControllerTest, ObserversFollowEveryRunFromItsSetUpToItsOneEnd) {
  const struct {
    const char* name;
    std::function<void(RunControllerTest&)> script;
    std::vector<std::string> told;
  } cases[] = {
      {"Stop in the event pass",
       [](RunControllerTest& t) {
         t.window.At(2, [&t] { t.Press(); });
         t.Press();
       },
       {"observer set-up", "observer cycle 1", "observer cycle 2", "observer ended"}},
      {"an error in the first cycle",
       [](RunControllerTest& t) {
         t.window.edits[TControl::ViewStartDeltaTimeEdit] = "0";
         EXPECT_THROW(t.Press(), EFloatError);
         t.Press();  // Stop from Start failed: nothing more to tell
       },
       {"observer set-up", "observer ended"}},
      {"the window closed",
       [](RunControllerTest& t) {
         t.window.At(2, [&t] { t.window.terminated = true; });
         EXPECT_THROW(t.Press(), TProgramEnded);
         t.Press();
       },
       {"observer set-up", "observer cycle 1", "observer cycle 2", "observer ended"}},
      {"the first step declined",
       [](RunControllerTest& t) {
         t.window.items[TControl::ViewStartStepKindGroup] = 2;
         t.window.edits[TControl::ViewStartStepKindEdit] = "0,1";
         t.window.confirmAnswer = false;
         t.Press();
       },
       {"observer set-up", "observer ended"}},
      {"a refused Start",
       [](RunControllerTest& t) {
         t.window.edits[TControl::ViewConstNEdit] = "2";
         t.window.items[TControl::ViewStartFormKindGroup] = 1;
         EXPECT_THROW(t.Press(), DravikRun::EStartRefused);  // back at the panels
       },
       {}},
      {"Stop and a nested Start",
       [](RunControllerTest& t) {
         t.window.At(1, [&t] {
           t.Press();
           t.Press();
         });
         t.window.At(1, [&t] { t.Press(); });
         t.Press();
       },
       {"observer set-up", "observer cycle 1", "observer ended", "observer set-up",
        "observer cycle 1", "observer ended"}},
  };
  TLoggingObserver observer(window);
  controller.AddObserver(observer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetModel();
    window = TFakeWindow();
    c.script(*this);
    std::vector<std::string> told;
    for (const auto& entry : window.log)
      if (entry.rfind("observer ", 0) == 0) told.push_back(entry);
    EXPECT_EQ(told, c.told);
    EXPECT_FALSE(controller.Running());
  }
}

TEST_F(RunControllerTest, ARunPausesItselfAtTheCheckpointCycleAsPauseDoes) {
  controller.SetPauseAtCycle(3);
  std::vector<std::int32_t> passCycles;
  window.onEvents = [&] { passCycles.push_back(CurrentCycles); };
  window.At(3, [&] {
    EXPECT_TRUE(controller.Paused());
    EXPECT_EQ(window.captions[TControl::ViewPauseButton], "Продолжить");
  });
  window.At(3, [&] { PressPause(); });  // Continue
  window.At(5, [&] { Press(); });
  Press();
  EXPECT_EQ(passCycles, (std::vector<std::int32_t>{1, 2, 3, 3, 4, 5}));
  // The next run pauses at the same cycle again; 0 turns the checkpoint off.
  controller.SetPauseAtCycle(0);
  window.At(4, [&] { Press(); });
  Press();
  EXPECT_FALSE(controller.Paused());
  ExpectIdle();
}
