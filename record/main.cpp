// dravik-record: runs a demonstration without a window and writes its
// run-record file. See HelpText for the command line.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/LocaleSeparator.h"
#include "model/DravikCore.h"
#include "record/Progress.h"
#include "record/RecordOptions.h"
#include "record/Recorder.h"
#include "record/StepLimits.h"

namespace {

using namespace DravikRecord;

volatile std::sig_atomic_t gSignal = 0;

// The first signal stops the run within a block of rows, wherever it is (the
// set-up, a long pass, between cycles); the handler then goes back to the
// default, so a second one ends the process at once.
void OnSignal(int signal) {
  gSignal = signal;
  DravikCore::RequestStop();
}

int Report(const char* message, int status) {
  std::fprintf(stderr, "dravik-record: %s\n", message);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char separator = DravikBase::LocaleDecimalSeparator();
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

  // Ctrl-C and its kin stop the run, so the temporary file can be removed;
  // a file size limit fails the write instead of killing the process with
  // the file half written.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);

  TProgressBar bar(stderr, options.Cycles, ::isatty(STDERR_FILENO) == 1);
  TRecordHooks hooks;
  hooks.Progress = [&bar](std::int32_t done) { bar.Update(done); };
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
  std::fprintf(stderr, "dravik-record: «%s»: строк %lld, циклов %d, зерно %llu\n",
               options.Output.c_str(), static_cast<long long>(summary.Rows), summary.Cycles,
               static_cast<unsigned long long>(summary.Seed));
  return 0;
}
