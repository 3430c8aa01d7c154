// dravik_screenshot: runs the real window for a number of cycles and saves a
// picture of it, for the README and the guide to experiments. Without
// settings it runs the heating texts of the README ("Изменение Ек" 0,01,
// "Подведенная Ек" 1); each NAME=VALUE sets a control of the panels by its
// object name: an edit field's text, a radio group's item index, a check
// box's 0 or 1, a drop-down list's entry index, a counter's value.
// views=VIEWS.png also opens the live views at the Start and saves a
// picture of them beside the window's. At the end it prints the
// indicators of the last cycle. With CYCLES 0 it saves the panels as they
// are before a Start. Two settings are not controls: RecordFile=PATH records
// the run to PATH, as the "Файл…" button does, and PlotPicture=PATH, after
// the run, also saves the window with the plotting tab showing the plot of
// the recorded file (with the axes set by PlotOXComboBox and PlotOYComboBox).
//   xvfb-run -a -s "-screen 0 1280x800x24" ./build/tools/dravik_screenshot out.png 3000
//       ViewStartFullEkEdit=1 ViewStartStepKindGroup=1   (on the same line)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/Controls.h"
#include "app/DravikMain.h"
#include "app/LiveViews.h"
#include "model/DravikCore.h"

namespace {

/// Sets the control named before "=" to the value after it; false when there
/// is no such control or the value does not suit it.
bool Set(DravikApp::TMainForm& form, const QString& setting) {
  const qsizetype equals = setting.indexOf('=');
  if (equals <= 0) return false;
  const QString name = setting.left(equals);
  const QString value = setting.mid(equals + 1);
  bool number = false;
  const int index = value.toInt(&number);
  if (name == "RecordFile") {
    form.ExecSaveDialog = [value](QFileDialog& dialog) {
      dialog.selectFile(value);
      static_cast<QDialog&>(dialog).accept();
    };
    form.ViewRecordFileButtonClick();
  } else if (auto* edit = form.findChild<QLineEdit*>(name)) {
    edit->setText(value);
  } else if (auto* spin = form.findChild<QSpinBox*>(name); spin && number) {
    spin->setValue(index);
  } else if (auto* list = form.findChild<DravikApp::TDropDownBox*>(name); list && number) {
    list->SetItemIndex(index);
  } else if (auto* group = form.findChild<DravikApp::TRadioGroup*>(name); group && number) {
    group->SetItemIndex(index);
  } else if (auto* box = form.findChild<QCheckBox*>(name); box && number) {
    box->setChecked(index != 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dravik_screenshot FILE.png CYCLES [CONTROL=VALUE...]\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int cycles = std::atoi(argv[2]);
  // The pictures of the guide show the window as a Russian desktop has it.
  DravikApp::TMainForm form(',');
  form.ShowError = [](const QString& message) { qFatal("%s", qPrintable(message)); };
  // A run's warnings and questions go to standard error, and the run goes on
  // (a modal box would wait for a click that never comes).
  form.ShowWarningHook = [&form](const QString& message) {
    std::fprintf(stderr, "dravik_screenshot: %s\n", qPrintable(message));
    // The run has paused itself; "Продолжить" from the pause's event pass.
    QTimer::singleShot(0, &form, [&form] {
      if (form.RunController().Paused()) form.ViewPauseButtonClick();
    });
  };
  form.ConfirmHook = [](const QString& message) {
    std::fprintf(stderr, "dravik_screenshot: %s\n", qPrintable(message));
    return true;
  };
  form.findChild<QLineEdit*>("ViewStartDeltaEkEdit")->setText("0,01");
  form.findChild<QLineEdit*>("ViewStartMaxElEdit")->setText("1");
  QString plotPicture;
  QString viewsFile;
  for (int i = 3; i < argc; ++i) {
    const QString setting = QString::fromLocal8Bit(argv[i]);
    if (setting.startsWith("views=")) {
      viewsFile = setting.mid(6);
      continue;
    }
    if (setting.startsWith("PlotPicture=")) {
      plotPicture = setting.mid(12);
      continue;
    }
    if (!Set(form, setting)) {
      std::fprintf(stderr, "dravik_screenshot: cannot set '%s'\n", argv[i]);
      return 2;
    }
  }
  form.show();
  if (cycles == 0) {
    // The panels before a Start.
    QApplication::processEvents();
    return form.grab().save(file) ? 0 : 1;
  }
  if (!viewsFile.isEmpty()) form.LiveViews()->Open();
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (saved || DravikCore::CurrentCycles < cycles) return;
    saved = form.grab().save(file);
    if (!viewsFile.isEmpty()) saved = form.LiveViews()->grab().save(viewsFile) && saved;
    for (const char* row :
         {"ViewCurrentCyclesLabel", "ViewCurrentSysTimeLabel", "ViewCurrentPowerLabel",
          "ViewCurrentFullEkLabel", "ViewCurrentFullEpLabel", "ViewCurrentFullELabel",
          "ViewCurrentFullElLabel", "ViewCurrentFullTLabel", "ViewCurrentPhase1Label",
          "ViewCurrentPhase2Label", "ViewCurrentPhase1TLabel", "ViewCurrentPhase2TLabel",
          "ViewCurrentFaultLabel", "ViewCurrentDeltaTimeLabel", "ViewCurrentMinRLabel",
          "ViewCurrentCollisionLabel", "ViewCurrentErrorLabel"}) {
      std::printf("%s %s\n", row, qPrintable(form.findChild<QLabel*>(row)->text()));
    }
    form.ViewStartButtonClick();  // Stop
  });
  // Let the window be shown and painted before the run starts.
  QElapsedTimer shown;
  shown.start();
  while (shown.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 50);
  poll.start(0);
  form.ViewStartButtonClick();  // Start: returns once the poll has pressed Stop
  poll.stop();
  if (saved && !plotPicture.isEmpty()) {
    form.findChild<DravikApp::TPageControl*>("PageControl")->SetActivePageIndex(1);
    form.PlotStartButtonClick();
    QApplication::processEvents();
    saved = form.grab().save(plotPicture);
  }
  return saved ? 0 : 1;
}
