// dravik-record: runs a demonstration without a window and writes its
// run-record file. See HelpText for the command line.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef DRAVIK_RECORD_QT_LOCALE
#include <QLocale>
#else
#include <clocale>
#endif

#include "record/Progress.h"
#include "record/RecordOptions.h"
#include "record/Recorder.h"
#include "record/StepLimits.h"

namespace {

using namespace DravikRecord;

volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) { gSignal = signal; }

/// The decimal separator of the user's locale, found as the window finds it;
/// a point when the locale's is not a single ASCII character.
char LocaleSeparator() {
#ifdef DRAVIK_RECORD_QT_LOCALE
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
#else
  const char* name = std::setlocale(LC_NUMERIC, "");
  const std::string point = name != nullptr ? std::localeconv()->decimal_point : ".";
  std::setlocale(LC_NUMERIC, "C");
  return point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x80 ? point[0] : '.';
#endif
}

int Report(const char* message, int status) {
  std::fprintf(stderr, "dravik-record: %s\n", message);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char separator = LocaleSeparator();
  TRecordOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), separator);
    if (!options.Help) CheckSteps(options, separator);
  } catch (const EUsageError& error) {
    return Report(error.what(), 2);
  }
  if (options.Help) {
    std::fputs(HelpText(separator).c_str(), stdout);
    return 0;
  }

  // Ctrl-C and its kin stop the run at the end of the cycle, so the
  // temporary file can be removed; a file size limit fails the write
  // instead of killing the process with the file half written.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);

  TProgressBar bar(stderr, options.Cycles, ::isatty(STDERR_FILENO) == 1);
  TRecordHooks hooks;
  hooks.Progress = [&bar](std::int32_t done) { bar.Update(done); };
  hooks.Interrupted = [] { return gSignal != 0; };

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
  std::fprintf(stderr, "dravik-record: «%s»: строк %lld, циклов %d, зерно %llu\n",
               options.Output.c_str(), static_cast<long long>(summary.Rows), summary.Cycles,
               static_cast<unsigned long long>(summary.Seed));
  return 0;
}
