// dravik-record: runs a demonstration without a window and writes its
// run-record file. See HelpText for the command line.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/LocaleSeparator.h"
#include "model/DravikCore.h"
#include "record/CsvExport.h"
#include "record/Progress.h"
#include "record/RecordOptions.h"
#include "record/Recorder.h"
#include "record/XlsxExport.h"

namespace {

using namespace DravikRecord;

// A signal sent to the process may be handled on any of its threads, the
// pair workers' too, so what the handler shares with the main thread is
// atomic (lock-free, so safe in a handler), not only volatile.
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");
/// The first signal received, 0 before any.
std::atomic<int> gSignal{0};
/// Signals received so far. Two signals can be handled at the same time, on
/// two threads: the count, not gSignal, says which one is first.
std::atomic<int> gSignals{0};
/// Set while the first signal is to stop the model at once: until the first
/// cycle has ended, there is no row to keep and the set-up may take long.
std::atomic<int> gStopAtOnce{1};
/// A progress line may be unfinished on standard error.
std::atomic<int> gProgressShown{0};

// The first signal ends the run at the end of its cycle (during the set-up
// and the first cycle, at once, within a block of rows) and the rows so far
// are kept. A second one abandons the recording: the temporary file goes and
// the process ends here. Only async-signal-safe calls: unlink, write, _exit.
void OnSignal(int signal) {
  if (gSignals.fetch_add(1) != 0) {
    DravikBase::RemoveTemporaryFilesNow();
    static const char Message[] = "\ndravik-record: прервано повторно; файл не записан\n";
    const std::size_t skip = gProgressShown ? 0 : 1;  // the newline ends a progress line
    const ssize_t ignored = ::write(STDERR_FILENO, Message + skip, sizeof Message - 1 - skip);
    (void)ignored;
    ::_exit(128 + signal);
  }
  gSignal = signal;
  if (gStopAtOnce) DravikCore::RequestStop();
}

int Report(const char* message, int status) {
  std::fprintf(stderr, "dravik-record: %s\n", message);
  return status;
}

/// The CSV of the record `from` at `to`; 0, or the exit status of the error
/// after reporting it.
int WriteCsv(const std::string& from, const std::string& to, bool replace, TCsvFormat format) {
  try {
    const TCsvResult result = WriteCsvFile(from, to, replace, format);
    if (!result.File.AsAsked) {
      std::fprintf(stderr,
                   "dravik-record: на месте «%s» появился другой файл; он оставлен как есть, а "
                   "таблица записана в «%s»: строк %lld\n",
                   to.c_str(), result.File.Name.c_str(), static_cast<long long>(result.Rows));
      return 1;
    }
    std::fprintf(stderr, "dravik-record: «%s»: строк %lld\n", result.File.Name.c_str(),
                 static_cast<long long>(result.Rows));
    return 0;
  } catch (const DravikBase::EFileRefused& error) {
    return Report(error.what(), 2);
  } catch (const std::exception& error) {
    return Report(error.what(), 1);
  }
}

/// The book of the record `from` at `to`, as WriteCsv.
int WriteXlsx(const std::string& from, const std::string& to, bool replace) {
  try {
    const TXlsxResult result = WriteXlsxFile(from, to, replace);
    const std::string empty =
        result.EmptyCells > 0
            ? "; пустых ячеек (значение без числа в double): " + std::to_string(result.EmptyCells)
            : "";
    if (!result.File.AsAsked) {
      std::fprintf(stderr,
                   "dravik-record: на месте «%s» появился другой файл; он оставлен как есть, а "
                   "книга записана в «%s»: строк %lld%s\n",
                   to.c_str(), result.File.Name.c_str(), static_cast<long long>(result.Rows),
                   empty.c_str());
      return 1;
    }
    std::fprintf(stderr, "dravik-record: «%s»: строк %lld%s\n", result.File.Name.c_str(),
                 static_cast<long long>(result.Rows), empty.c_str());
    return 0;
  } catch (const DravikBase::EFileRefused& error) {
    return Report(error.what(), 2);
  } catch (const std::exception& error) {
    return Report(error.what(), 1);
  }
}

/// Says what became of each output beside the record (its CSV, its table),
/// and of the record itself where it is not all that was asked.
void ReportOutputs(const TRecordSummary& summary) {
  for (std::size_t i = 0; i < summary.Outputs.size(); ++i) {
    const TOutputFate& fate = summary.Outputs[i];
    if (!fate.Problem.empty()) {
      std::fprintf(stderr, "dravik-record: «%s» (%s): %s\n", fate.Asked.c_str(),
                   fate.Option.c_str(), fate.Problem.c_str());
    } else if (i > 0) {
      std::fprintf(stderr, "dravik-record: «%s»: строк %lld\n", fate.Name.c_str(),
                   static_cast<long long>(fate.Rows));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char separator = DravikBase::LocaleDecimalSeparator();
  TRecordOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), separator);
  } catch (const EUsageError& error) {
    return Report(error.what(), 2);
  }
  if (options.Help) {
    std::fputs(HelpText(separator).c_str(), stdout);
    return 0;
  }
  if (!options.ToCsv.empty()) {
    return WriteCsv(options.ToCsv, options.Output, options.Force,
                    CsvFormatFor(separator, options.CsvSeparator));
  }
  if (!options.ToXlsx.empty()) return WriteXlsx(options.ToXlsx, options.Output, options.Force);

  // Ctrl-C and its kin end the run and keep its rows; a second one leaves
  // nothing. Each blocks the others while it is handled. A file size limit
  // fails the write instead of killing the process with the file half
  // written.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  gProgressShown = terminal ? 1 : 0;
  TProgressBar bar(stderr, options.Cycles, terminal);
  TRecordHooks hooks;
  hooks.Progress = [&bar](std::int32_t done) {
    gStopAtOnce = 0;  // from now on a signal lets the cycle end and keeps its row
    bar.Update(done);
  };
  hooks.Interrupted = [] { return gSignal != 0; };
  // A warning on a line of its own, not after the progress line.
  hooks.Warning = [&bar](const std::string& message) {
    bar.Finish();
    Report(message.c_str(), 0);
  };

  TRecordSummary summary;
  try {
    summary = RecordRun(options, separator, hooks);
  } catch (const ERecordInterrupted& error) {
    bar.Finish();
    return Report(error.what(), 128 + gSignal);
  } catch (const ERecordRefused& error) {
    bar.Finish();
    return Report(error.what(), 2);
  } catch (const std::exception& error) {
    bar.Finish();
    return Report(error.what(), 1);
  }
  bar.Finish();
  const TOutputFate& record = summary.Outputs.front();
  if (!summary.Failure.empty()) Report(summary.Failure.c_str(), 1);
  if (summary.Interrupted) {
    std::fprintf(stderr,
                 "dravik-record: прервано; пройдено циклов: %d; файл «%s» записан: строк %lld, "
                 "последняя — цикла %lld, зерно %llu\n",
                 summary.Cycles, record.Name.c_str(), static_cast<long long>(summary.Rows),
                 static_cast<long long>(summary.Rows) * options.Every,
                 static_cast<unsigned long long>(summary.Seed));
  } else if (!record.Name.empty()) {
    std::fprintf(stderr, "dravik-record: «%s»: строк %lld, циклов %d, зерно %llu\n",
                 record.Name.c_str(), static_cast<long long>(summary.Rows), summary.Cycles,
                 static_cast<unsigned long long>(summary.Seed));
  }
  ReportOutputs(summary);
  if (summary.Interrupted) return 128 + gSignal;
  return summary.Failure.empty() && summary.AllWritten() ? 0 : 1;
}
