#include "bench/WindowBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/Controls.h"
#include "app/DravikMain.h"
#include "app/LiveViews.h"
#include "model/DravikCore.h"

namespace {
std::unique_ptr<QApplication> app;
}

void EndWindowBench() { app.reset(); }

double WindowCyclesPerSecond(int argc, char** argv, int scheme, std::int32_t n, double seconds) {
  return WindowCyclesPerSecondWithViews(argc, argv, scheme, n, seconds, TViewsMode::Hidden);
}

double WindowCyclesPerSecondWithViews(int argc, char** argv, int scheme, std::int32_t n,
                                      double seconds, TViewsMode views, std::int32_t cycles) {
  if (!app) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
  }
  DravikApp::TMainForm form(',');
  form.ShowError = [](const QString& message) { qFatal("%s", qPrintable(message)); };
  form.findChild<DravikApp::TRadioGroup*>("ViewStartMethodKindGroup")->SetItemIndex(scheme);
  form.findChild<QLineEdit*>("ViewConstNEdit")->setText(QString::number(n));
  form.LiveViews()->SetAttached(views != TViewsMode::Absent);
  form.show();
  if (views == TViewsMode::Shown) form.LiveViews()->Open();
  QApplication::processEvents();
  // Stop is pressed from inside the run's own event pass, like a user's click.
  QTimer stop;
  if (cycles > 0) {
    form.findChild<QCheckBox*>("ViewPauseAtCheckBox")->setChecked(true);
    form.findChild<QSpinBox*>("ViewPauseAtEdit")->setValue(cycles);
    // The run waits in its pause; the time of the last cycle is taken
    // before it, so the wait for this check does not count.
    QObject::connect(&stop, &QTimer::timeout, &form, [&form] {
      if (form.RunController().Paused()) form.ViewStartButtonClick();
    });
    stop.start(100);
  } else {
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &form, [&form] { form.ViewStartButtonClick(); });
    stop.start(static_cast<int>(seconds * 1000));
  }
  form.ViewStartButtonClick();
  // The cycle counter is one past the last cycle; the system time is that of
  // the last cycle.
  if (views == TViewsMode::Shown)
    std::fprintf(stderr, "views: %d redraws, %.3f s of %.3f s in the views' cycle work\n",
                 form.LiveViews()->Redraws(), form.LiveViews()->CycleNanoseconds() * 1e-9,
                 static_cast<double>(DravikCore::CurrentSysTime));
  return (DravikCore::CurrentCycles - 1) / static_cast<double>(DravikCore::CurrentSysTime);
}
