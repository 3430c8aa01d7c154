#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "record/Recorder.h"
#include "run/RunController.h"
#include "tests/record/RecordTestSupport.h"
#include "tests/support/ModelTest.h"

namespace {

using namespace DravikRecord;
using namespace DravikPlot;
using DravikBase::TControl;
using DravikRecordTest::ReadBytes;
using DravikRecordTest::ReadColumns;
using DravikRecordTest::SmallRun;
using DravikRecordTest::TTempDir;

class RecorderTest : public DravikTestSupport::TModelTest {
 protected:
  TTempDir dir;
};

/// The indicator label whose number a column holds, for the columns that
/// have one.
struct TColumnLabel {
  int column;
  TControl label;
};
const TColumnLabel kIndicatorColumns[] = {
    {ColumnTime, TControl::ViewCurrentTimeLabel},
    {ColumnPressure, TControl::ViewCurrentPressureLabel},
    {ColumnDispersion, TControl::ViewCurrentDispersLabel},
    {ColumnTemperature, TControl::ViewCurrentFullTLabel},
    {ColumnFrequency, TControl::ViewCurrentFrequencyLabel},
    {ColumnLiquidCount, TControl::ViewCurrentPhase1Label},
    {ColumnGasCount, TControl::ViewCurrentPhase2Label},
    {ColumnLiquidTemperature, TControl::ViewCurrentPhase1TLabel},
    {ColumnGasTemperature, TControl::ViewCurrentPhase2TLabel},
    {ColumnTotalEnergy, TControl::ViewCurrentFullELabel},
    {ColumnSuppliedEnergy, TControl::ViewCurrentFullElLabel},
    {ColumnPotentialEnergy, TControl::ViewCurrentFullEpLabel},
    {ColumnKineticEnergy, TControl::ViewCurrentFullEkLabel},
};

// The file, read back through the plotting tab's reader, holds in each row
// what the indicators showed in that row's cycle, down to the last digit
// shown; one row every K cycles from cycle K, and exactly --cycles cycles.
TEST_F(RecorderTest, FileHoldsTheIndicatorsOfItsCycles) {
  const std::string name = dir.File("run.rec");
  const TRecordOptions options = SmallRun(name, {"--cycles", "150", "--every", "4"});
  std::vector<std::map<TControl, std::string>> shown;
  std::vector<long double> meanSpeeds;
  TRecordHooks hooks;
  hooks.OnRow = [&](const THeadlessWindow& window, const TRecordRow&) {
    std::map<TControl, std::string> labels;
    for (const auto& [column, label] : kIndicatorColumns)
      labels[label] = window.LabelCaption(label);
    labels[TControl::ViewCurrentCyclesLabel] =
        window.LabelCaption(TControl::ViewCurrentCyclesLabel);
    shown.push_back(labels);
    // The shape rounds the 40 molecules asked for to the count it holds.
    meanSpeeds.push_back(DravikCore::CurrentSpeedSum / DravikCore::ConstN);
  };
  const TRecordSummary summary = RecordRun(options, '.', hooks);
  EXPECT_EQ(summary.Cycles, 150);
  EXPECT_EQ(summary.Rows, 37);
  EXPECT_EQ(summary.Seed, 7u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});

  std::int32_t rows = 0;
  const auto columns = ReadColumns(name, rows);
  ASSERT_EQ(rows, 37);
  ASSERT_EQ(shown.size(), 37u);
  int gasRows = 0;
  for (int r = 0; r < rows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(shown[r][TControl::ViewCurrentCyclesLabel], std::to_string(4 * (r + 1)));
    for (const auto& [column, label] : kIndicatorColumns) {
      EXPECT_EQ(DravikBase::RealToText(columns[column][r + 1], '.'), shown[r][label])
          << "column " << column;
    }
    // The two speeds have no indicator: the mean is the speed sum over the
    // molecules, and the spread of the speeds ties it to the rms speed.
    const long double mean = columns[ColumnMeanSpeed][r + 1];
    const long double rms = columns[ColumnRmsSpeed][r + 1];
    EXPECT_EQ(mean, meanSpeeds[r]);
    EXPECT_GT(rms, mean);
    EXPECT_NEAR(rms * rms - mean * mean, columns[ColumnDispersion][r + 1], 1e-9L * rms * rms);
    if (columns[ColumnGasCount][r + 1] > 0) ++gasRows;
  }
  // The run reaches what the columns are about: wall hits, supplied energy
  // and gas, so no column is compared only as zeros.
  EXPECT_GT(columns[ColumnFrequency][rows], 0);
  EXPECT_GT(columns[ColumnSuppliedEnergy][rows], 0);
  EXPECT_GT(gasRows, 0);
}

// The same seed repeats a run to the byte; another seed makes another run.
TEST_F(RecorderTest, SameSeedSameBytes) {
  const std::string first = dir.File("first.rec");
  const std::string again = dir.File("again.rec");
  const std::string other = dir.File("other.rec");
  RecordRun(SmallRun(first), '.');
  RecordRun(SmallRun(again), '.');
  RecordRun(SmallRun(other, {"--seed", "8"}), '.');
  const std::string bytes = ReadBytes(first);
  EXPECT_EQ(bytes.size(), 120u * DravikPlot::RowBytes);
  // (Not EXPECT_EQ: a failure would print two files of bytes.)
  EXPECT_TRUE(ReadBytes(again) == bytes);
  EXPECT_FALSE(ReadBytes(other) == bytes);
}

// A comma locale reads "0,05" as the point locale reads "0.05": the same run.
TEST_F(RecorderTest, SeparatorDoesNotChangeTheRun) {
  const std::string point = dir.File("point.rec");
  const std::string comma = dir.File("comma.rec");
  RecordRun(SmallRun(point), '.');
  std::vector<std::string> args = {"-o",       comma,  "--molecules", "40",  "--shape",    "0",
                                   "--size",   "6e-7", "--start-ek",  "5",   "--delta-ek", "0,05",
                                   "--max-el", "1",    "--cycles",    "120", "--seed",     "7"};
  RecordRun(ParseOptions(args, ','), ',');
  EXPECT_TRUE(ReadBytes(comma) == ReadBytes(point));
}

// An interruption ends the run at the end of its cycle and keeps every row
// so far: the file is the first rows of the uninterrupted run of the same
// seed. Before the first row there is nothing to keep, and nothing is left.
TEST_F(RecorderTest, InterruptedRunKeepsItsRows) {
  const std::string whole = dir.File("whole.rec");
  RecordRun(SmallRun(whole, {"--every", "3"}), '.');

  const std::string name = dir.File("run.rec");
  int cycles = 0;
  TRecordHooks interrupt;
  interrupt.Progress = [&](std::int32_t done) { cycles = done; };
  interrupt.Interrupted = [&] { return cycles >= 50; };
  const TRecordSummary summary = RecordRun(SmallRun(name, {"--every", "3"}), '.', interrupt);
  EXPECT_TRUE(summary.Interrupted);
  EXPECT_EQ(summary.Cycles, 50);
  EXPECT_EQ(summary.Rows, 16);  // cycles 3 to 48
  EXPECT_EQ(ReadBytes(name), ReadBytes(whole).substr(0, 16 * RowBytes));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"run.rec", "whole.rec"}));

  const std::string none = dir.File("none.rec");
  cycles = 0;
  interrupt.Interrupted = [&] { return cycles >= 2; };
  try {
    RecordRun(SmallRun(none, {"--every", "3"}), '.', interrupt);
    ADD_FAILURE() << "not interrupted";
  } catch (const ERecordInterrupted& error) {
    EXPECT_STREQ(error.what(), "прервано; пройдено циклов: 2; строк нет; файл не записан");
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"run.rec", "whole.rec"}));
}

// Whatever else ends a recording early, nothing is left under the final name
// nor as a temporary file, and a file that was there keeps its content.
TEST_F(RecorderTest, FailedRunsLeaveNoFile) {
  const std::string name = dir.File("run.rec");
  // A base step of 0 (which the command line refuses, but the window runs)
  // keeps the time at 0: the frequency indicator divides 0 by 0 in the
  // first cycle and ends the run, as in the window.
  DravikRecordTest::WriteText(name, "old");
  try {
    TRecordOptions options = SmallRun(name, {"--force"});
    options.Panels.Edits[TControl::ViewStartDeltaTimeEdit] = "0";
    RecordRun(options, '.');
    ADD_FAILURE() << "ran";
  } catch (const ERecordError& error) {
    EXPECT_STREQ(error.what(),
                 "расчёт прерван ошибкой «Invalid floating point operation»; "
                 "пройдено циклов: 0; файл не записан");
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
  EXPECT_EQ(ReadBytes(name), "old");

  // An existing file without --force: refused before the run.
  TRecordHooks watch;
  watch.Progress = [&](std::int32_t) { ADD_FAILURE() << "ran"; };
  EXPECT_THROW(RecordRun(SmallRun(name), '.', watch), ERecordError);
  EXPECT_EQ(ReadBytes(name), "old");
}

// A molecule that leaves the vessel is reported with its cycle, and the
// recording goes on with a row for every cycle, or ends there, without a
// file, when asked to.
TEST_F(RecorderTest, EscapeIsReportedAndTheRecordingGoesOnOrStopsWhenAsked) {
  // A step so long that molecules fly out within a few cycles; the watchdog
  // sees the runaway a cycle or more before.
  const std::vector<std::string> escaping = {"--time-step", "2e-11", "--cycles", "30"};
  const std::string name = dir.File("run.rec");
  std::vector<std::string> warnings;
  std::int32_t escapeCycle = 0, runawayCycle = 0;
  std::vector<std::int32_t> rowCycles;
  TRecordHooks hooks;
  hooks.Warning = [&](const std::string& message) {
    warnings.push_back(message);
    if (runawayCycle == 0) runawayCycle = DravikCore::CurrentCycles;
  };
  hooks.OnRow = [&](const THeadlessWindow&, const TRecordRow&) {
    rowCycles.push_back(DravikCore::CurrentCycles);
    if (DravikCore::CurrentError != 0 && escapeCycle == 0) escapeCycle = DravikCore::CurrentCycles;
  };
  const TRecordSummary summary = RecordRun(SmallRun(name, escaping), '.', hooks);
  ASSERT_GT(escapeCycle, 0);
  ASSERT_GT(runawayCycle, 0);
  EXPECT_LT(runawayCycle, escapeCycle);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                DravikRun::RunawayWarning(runawayCycle, DravikRun::DefaultShiftLimit, '.'),
                DravikRun::EscapeWarning(escapeCycle)}));
  EXPECT_EQ(summary.Cycles, 30);
  EXPECT_EQ(summary.Rows, 30);
  std::vector<std::int32_t> everyCycle(30);
  for (std::int32_t k = 0; k < 30; ++k) everyCycle[k] = k + 1;
  EXPECT_EQ(rowCycles, everyCycle) << "one row a cycle, the warnings' included";
  EXPECT_EQ(ReadBytes(name).size(), 30u * DravikPlot::RowBytes);

  // --stop-on-escape lets the runaway's warning pass and stops at the
  // escape; --stop-on-warning stops at the first warning.
  const struct {
    const char* option;
    std::string message;
  } stops[] = {
      {"--stop-on-escape", "молекула покинула сосуд в цикле " + std::to_string(escapeCycle) +
                               "; расчёт остановлен (--stop-on-escape); файл не записан"},
      {"--stop-on-warning", "расчёт пошёл вразнос (смещение за шаг больше допустимого) в цикле " +
                                std::to_string(runawayCycle) +
                                "; расчёт остановлен (--stop-on-warning); файл не записан"},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.option);
    std::vector<std::string> stopped = escaping;
    stopped.push_back(stop.option);
    try {
      RecordRun(SmallRun(dir.File("stopped.rec"), stopped), '.', hooks);
      ADD_FAILURE() << "not stopped";
    } catch (const ERecordError& error) {
      EXPECT_EQ(std::string(error.what()), stop.message);
    }
  }
  EXPECT_EQ(warnings.size(), 5u) << "2, then 2 up to the escape, then 1";
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
}

// The heuristic step at a low start energy: a warning at the start, and the
// recording goes on, or does not begin under --stop-on-warning.
TEST_F(RecorderTest, AFirstStepFarBeyondTheBaseStepIsReported) {
  const std::vector<std::string> heuristic = {"--step-policy", "heuristic", "--step-param", "0.1",
                                              "--start-ek",    "0.2",       "--cycles",     "5"};
  std::vector<std::string> warnings;
  TRecordHooks hooks;
  hooks.Warning = [&](const std::string& message) { warnings.push_back(message); };
  const TRecordSummary summary = RecordRun(SmallRun(dir.File("run.rec"), heuristic), '.', hooks);
  EXPECT_EQ(summary.Cycles, 5);
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0].rfind("Первый шаг по времени будет в ", 0), 0u) << warnings[0];

  std::vector<std::string> stopped = heuristic;
  stopped.push_back("--stop-on-warning");
  try {
    RecordRun(SmallRun(dir.File("stopped.rec"), stopped), '.', hooks);
    ADD_FAILURE() << "not stopped";
  } catch (const ERecordError& error) {
    EXPECT_EQ(std::string(error.what()),
              "первый шаг по времени много длиннее базового; расчёт не начат "
              "(--stop-on-warning); файл не записан");
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
}

// A molecule that flies off at once to where its place has no pixel (the
// start energy of 1e40 takes it some 1e11 vessel sides away in one cycle)
// ends nothing: a recording draws no frames, and the run goes on to its end.
TEST_F(RecorderTest, AMoleculeFarAwayDoesNotEndTheRecording) {
  const std::string name = dir.File("run.rec");
  std::vector<std::string> warnings;
  TRecordHooks hooks;
  hooks.Warning = [&](const std::string& message) { warnings.push_back(message); };
  const TRecordSummary summary =
      RecordRun(SmallRun(name, {"--start-ek", "1e40", "--cycles", "10"}), '.', hooks);
  EXPECT_EQ(summary.Rows, 10);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Молекула покинула сосуд в цикле 2.", 0), 0u) << warnings[0];
  long double farthest = 0;
  for (std::int32_t k = 1; k <= DravikCore::ConstN; ++k)
    farthest = std::max(farthest, std::fabs(DravikCore::Atoms[k].X));
  EXPECT_GT(farthest, 1e10L * DravikCore::ConstL);
}

// A block that cannot be placed is refused before the first cycle, with the
// reason, and leaves no file.
TEST_F(RecorderTest, ABlockThatCannotBePlacedIsRefused) {
  const std::string name = dir.File("run.rec");
  TRecordHooks watch;
  watch.Progress = [&](std::int32_t) { ADD_FAILURE() << "ran"; };
  try {
    RecordRun(SmallRun(name, {"--shape", "letter-p", "--molecules", "2"}), '.', watch);
    ADD_FAILURE() << "not refused";
  } catch (const ERecordRefused& error) {
    EXPECT_STREQ(error.what(), "Форма «Буква П» требует не меньше 3 молекул, а задано 2.");
  }
  EXPECT_TRUE(dir.Names().empty());
}

// A disk that fills up (here a file size limit, which fails the write the
// same way) ends the recording with the system's reason and no file.
TEST_F(RecorderTest, FullDiskKeepsTheWholeRowsAndEndsTheRun) {
  const std::string name = dir.File("run.rec");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;  // six and a half rows
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TRecordSummary summary;
  EXPECT_NO_THROW(summary = RecordRun(SmallRun(name, {"--cycles", "2000"}), '.'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  ASSERT_EQ(summary.Outputs.size(), 1u);
  const TOutputFate& record = summary.Outputs[0];
  EXPECT_EQ(record.Name, name);
  EXPECT_EQ(record.Rows, 6);
  EXPECT_EQ(summary.Rows, 6);
  EXPECT_FALSE(summary.AllWritten());
  EXPECT_NE(record.Problem.find("File too large"), std::string::npos) << record.Problem;
  EXPECT_NE(record.Problem.find("строки, записанные целиком до этого (6)"), std::string::npos);
  // The run ended at the failed write, one buffer in, not after its 2000
  // cycles.
  EXPECT_LT(summary.Cycles, 2000);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.rec"});
  EXPECT_EQ(ReadBytes(name).size(), 6u * DravikPlot::RowBytes);
}

}  // namespace
