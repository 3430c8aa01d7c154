#include "bench/WindowBench.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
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
                                      double seconds, TViewsMode views) {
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
  QTimer::singleShot(static_cast<int>(seconds * 1000), &form,
                     [&form] { form.ViewStartButtonClick(); });
  form.ViewStartButtonClick();
  // The cycle counter is one past the last cycle; the system time is that of
  // the last cycle.
  return (DravikCore::CurrentCycles - 1) / static_cast<double>(DravikCore::CurrentSysTime);
}
