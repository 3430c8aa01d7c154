#include "record/Recorder.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "base/FloatErrors.h"
#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "record/AddedTable.h"
#include "record/CsvExport.h"
#include "record/RecordWriter.h"
#include "record/XlsxExport.h"
#include "run/RunController.h"

namespace DravikRecord {

namespace {

/// What --stop-on-warning reports for a run that it ended at `warning` in
/// cycle `cycle`.
std::string StoppedByWarningMessage(DravikRun::TWatchEvent warning, std::int32_t cycle) {
  using DravikRun::TWatchEvent;
  std::string what;
  switch (warning) {
    case TWatchEvent::Escape:
      what = "молекула покинула сосуд";
      break;
    case TWatchEvent::Runaway:
      what = "расчёт пошёл вразнос (смещение за шаг больше допустимого)";
      break;
    case TWatchEvent::EnergyDrift:
      what = "расчёт пошёл вразнос (погрешность энергии больше допустимой)";
      break;
    case TWatchEvent::CollapsedStep:
      what = "шаг по времени стал меньше миллионной доли базового";
      break;
    case TWatchEvent::None:
      what = "предупреждение";
      break;
  }
  return what + " в цикле " + std::to_string(cycle) +
         "; расчёт остановлен (--stop-on-warning); файл не записан";
}

}  // namespace

std::uint64_t ClockSeed() {
  // The window seeds from a steady clock's count too; any value will do.
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool TRecordSummary::AllWritten() const {
  return std::all_of(Outputs.begin(), Outputs.end(),
                     [](const TOutputFate& fate) { return fate.Problem.empty(); });
}

namespace {

/// Names one output at the end of a recording and says what became of it.
template <class TOutput>
TOutputFate CommitOutput(const std::string& option, TOutput& output) {
  TOutputFate fate{option, output.FileName(), {}, 0, {}};
  try {
    const DravikBase::TCommitted committed = output.Commit();
    fate.Name = committed.Name;
    fate.Rows = output.Rows();
    if (!committed.AsAsked) {
      fate.Problem =
          "на месте «" + fate.Asked +
          "» во время расчёта появился другой файл; он оставлен как есть, а записано в «" +
          committed.Name + "»";
    }
  } catch (const DravikBase::EFileError& error) {
    fate.Problem = std::string(error.what()) + "; файл не записан";
    return fate;
  }
  if (!output.Failure().empty()) {
    fate.Problem = output.Failure() + "; в файле — строки, записанные целиком до этого (" +
                   std::to_string(fate.Rows) + ")";
  }
  return fate;
}

}  // namespace

TRecordSummary RecordRun(const TRecordOptions& options, char separator, const TRecordHooks& hooks) {
  TRecordSummary summary;
  summary.Seed = options.Seed ? *options.Seed : ClockSeed();

  std::int32_t cycle = 0;
  bool opened = false;
  try {
    // Every output is judged, and its file made, before the run: a name that
    // will fail fails now, not after a long run.
    DravikBase::CheckDistinct({{"--output", options.Output},
                               {"--csv", options.Csv},
                               {"--table", options.Table},
                               {"--xlsx", options.Xlsx}});
    TRecordWriter writer(options.Output, options.Force);
    std::unique_ptr<TCsvWriter> csv;
    if (!options.Csv.empty())
      csv = std::make_unique<TCsvWriter>(options.Csv, options.Force,
                                         CsvFormatFor(separator, options.CsvSeparator));
    std::unique_ptr<TAddedTable> table;
    if (!options.Table.empty()) table = std::make_unique<TAddedTable>(options.Table, options.Force);
    std::unique_ptr<TXlsxWriter> xlsx;
    if (!options.Xlsx.empty())
      xlsx = std::make_unique<TXlsxWriter>(options.Xlsx, options.Force, table != nullptr);
    opened = true;
    THeadlessWindow window(options, separator, summary.Seed);
    DravikRun::TRunController controller(window);
    if (table) controller.AddObserver(table->Series());
    bool interrupted = false;
    std::int32_t escapedAt = 0;
    // The warning that stopped the run, and its cycle (0: the Start's).
    DravikRun::TWatchEvent stoppedBy = DravikRun::TWatchEvent::None;
    std::int32_t warnedAt = 0;
    bool declined = false;
    window.OnWarning = hooks.Warning;
    window.OnConfirm = [&] {
      declined = options.StopOnWarning;
      return !declined;
    };

    // The event pass of every cycle: the indicators of the cycle are written,
    // nothing of the next one has happened. A Stop pressed here ends the loop
    // at its next test, as the window's Stop does.
    window.OnEvents = [&] {
      cycle = DravikCore::CurrentCycles;
      // The run pauses by itself in the cycle in which a molecule leaves the
      // vessel, after the warning. A recording goes on at once, or ends
      // there when asked to.
      if (controller.Paused()) {
        const DravikRun::TWatchEvent warning = controller.LastWarning();
        if (options.StopOnWarning) {
          stoppedBy = warning;
          warnedAt = cycle;
          controller.ViewStartButtonClick();
          return;
        }
        if (options.StopOnEscape && warning == DravikRun::TWatchEvent::Escape) {
          escapedAt = cycle;
          controller.ViewStartButtonClick();
          return;
        }
        controller.ViewPauseButtonClick();
      }
      if (cycle % options.Every == 0) {
        const TRecordRow row = CurrentRecordRow();
        // A failed write (a full disk) ends the run as an interruption does:
        // each file keeps the rows it holds whole.
        try {
          writer.Append(row);
          if (csv) csv->Append(row);
          if (table) table->AddRow();
          if (xlsx) {
            xlsx->Append(row);
            if (table) xlsx->AppendAdded(cycle, table->Series().Latest());
          }
        } catch (const DravikBase::EFileError&) {
          // Each output's Failure() says which and why.
          controller.ViewStartButtonClick();
          return;
        }
        if (hooks.OnRow) hooks.OnRow(window, row);
      }
      if (hooks.Progress) hooks.Progress(cycle);
      interrupted = hooks.Interrupted && hooks.Interrupted();
      if (cycle >= options.Cycles || interrupted) controller.ViewStartButtonClick();
    };

    try {
      controller.ViewStartButtonClick();  // Start: returns once the run has stopped
    } catch (const DravikBase::EFloatError& error) {
      // As in the window, an arithmetic error ends the run where it happens;
      // the rows before it are kept, as the window keeps them.
      if (writer.Rows() == 0) throw;
      summary.Failure = std::string("расчёт прерван ошибкой «") + error.what() +
                        "»; пройдено циклов: " + std::to_string(cycle);
    }
    // A set-up or cycle stopped in the middle by the interruption has
    // passed no event pass to see it.
    if (!interrupted && hooks.Interrupted) interrupted = hooks.Interrupted();
    if (interrupted && writer.Rows() == 0) {
      throw ERecordInterrupted("прервано; пройдено циклов: " + std::to_string(cycle) +
                               "; строк нет; файл не записан");
    }
    if (escapedAt != 0) {
      throw ERecordError("молекула покинула сосуд в цикле " + std::to_string(escapedAt) +
                         "; расчёт остановлен (--stop-on-escape); файл не записан");
    }
    if (declined) {
      throw ERecordError(
          "первый шаг по времени много длиннее базового; расчёт не начат (--stop-on-warning); "
          "файл не записан");
    }
    if (stoppedBy != DravikRun::TWatchEvent::None) {
      throw ERecordError(StoppedByWarningMessage(stoppedBy, warnedAt));
    }
    // Whole, interrupted or cut short, every row written is kept: the record
    // first, then what goes beside it; each says what became of it.
    summary.Outputs.push_back(CommitOutput("--output", writer));
    if (csv) summary.Outputs.push_back(CommitOutput("--csv", *csv));
    if (table) summary.Outputs.push_back(CommitOutput("--table", *table));
    if (xlsx) summary.Outputs.push_back(CommitOutput("--xlsx", *xlsx));
    summary.Rows = writer.Rows();
    summary.Cycles = cycle;
    summary.Interrupted = interrupted;
  } catch (const EOutputRefused& error) {
    throw ERecordRefused(error.what());
  } catch (const DravikRun::EStartRefused& error) {
    throw ERecordRefused(error.what());
  } catch (const EWriteError& error) {
    // Nothing is kept, unless nothing was begun.
    throw ERecordError(std::string(error.what()) + (opened ? "; файл не записан" : ""));
  } catch (const DravikBase::EConvertError& error) {
    // The options were checked; this is the intake's own report all the same.
    throw ERecordError(error.what());
  } catch (const DravikBase::EFloatError& error) {
    throw ERecordError(std::string("расчёт прерван ошибкой «") + error.what() +
                       "»; пройдено циклов: " + std::to_string(cycle) + "; файл не записан");
  } catch (const DravikBase::EOutOfMemory& error) {
    throw ERecordError(std::string(error.what()) + "; файл не записан");
  }
  return summary;
}

}  // namespace DravikRecord
