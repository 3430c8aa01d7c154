// dravik_recording_bench: what recording a run costs the window. The window's
// own Start, offscreen, at the opening parameters (N = 1000 unless --n),
// runs for --seconds S with the recording off and then on (a row every
// cycle, into a file in a temporary folder), in turn for --rounds R rounds,
// the order swapped every round; it prints the median cycles per second of
// each and the median of the ratios within a round:
//   bench recording n=1000 off_cycles_per_s=61.0 on_cycles_per_s=60.8 ratio=0.997
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DravikMain.h"
#include "model/DravikCore.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/// One run of the window for about `seconds`, recording to `file` when it
/// is not empty; its cycles per second.
double WindowRun(std::int32_t n, double seconds, const QString& file) {
  DravikApp::TMainForm form(',');
  form.ShowError = [](const QString& message) { qFatal("%s", qPrintable(message)); };
  form.ConfirmHook = [](const QString&) { return true; };
  form.findChild<QLineEdit*>("ViewConstNEdit")->setText(QString::number(n));
  if (!file.isEmpty()) {
    form.ExecSaveDialog = [&file](QFileDialog& dialog) {
      dialog.selectFile(file);
      static_cast<QDialog&>(dialog).accept();
    };
    form.ViewRecordFileButtonClick();
    if (!form.findChild<QCheckBox*>("ViewRecordCheckBox")->isChecked()) qFatal("not recording");
  }
  form.show();
  QApplication::processEvents();
  QTimer::singleShot(static_cast<int>(seconds * 1000), &form,
                     [&form] { form.ViewStartButtonClick(); });
  form.ViewStartButtonClick();
  return (DravikCore::CurrentCycles - 1) / static_cast<double>(DravikCore::CurrentSysTime);
}

}  // namespace

int main(int argc, char** argv) {
  std::int32_t n = 1000;
  double seconds = 3;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--n" && i + 1 < argc) {
      n = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: dravik_recording_bench [--n N] [--seconds S] [--rounds R]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string folder = (std::filesystem::temp_directory_path() / "dravik-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;
  const QString file = QString::fromStdString(folder + "/bench.rec");

  std::vector<double> off, on, ratio;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = WindowRun(n, seconds, {});
      b = WindowRun(n, seconds, file);
    } else {
      b = WindowRun(n, seconds, file);
      a = WindowRun(n, seconds, {});
    }
    std::filesystem::remove(file.toStdString());
    off.push_back(a);
    on.push_back(b);
    ratio.push_back(b / a);
    std::fprintf(stderr, "round %d: off %.1f on %.1f\n", round + 1, a, b);
  }
  std::filesystem::remove_all(folder);
  std::printf("bench recording n=%d off_cycles_per_s=%.1f on_cycles_per_s=%.1f ratio=%.3f\n", n,
              Median(off), Median(on), Median(ratio));
  return 0;
}
