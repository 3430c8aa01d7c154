// Clicks as a user makes them: real pointer input from the X server (an
// Xvfb display, driven by xdotool), reaching the window through the
// platform's whole event path. CTest runs this program under xvfb-run on
// the xcb platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <clocale>
#include <functional>
#include <memory>
#include <vector>

#include "app/DravikMain.h"
#include "app/GraphWidget.h"
#include "app/LiveViews.h"

namespace {

using DravikApp::TMainForm;

class RealInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TMainForm>(',');
    form->ShowError = [this](const QString& message) { errors << message; };
    form->ShowWarningHook = [](const QString&) {};
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
  }

  void TearDown() override {
    // A run still going is stopped; its Start then returns.
    if (form->RunController().Running()) form->ViewStartButtonClick();
    EXPECT_TRUE(QTest::qWaitFor([this] { return clicksInFlight == 0; }, 10000));
    form.reset();
  }

  QWidget* Find(const char* name) const { return form->findChild<QWidget*>(name); }
  int Cycles() const { return form->findChild<QLabel*>("ViewCurrentCyclesLabel")->text().toInt(); }

  /// Presses and releases the first button at the middle of the control, by
  /// the X server's own pointer. Returns at once; `clicked` runs once the
  /// X server has the click.
  void RealClick(const char* name, std::function<void()> clicked = {}) {
    QWidget* widget = Find(name);
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    auto* xdotool = new QProcess(form.get());
    ++clicksInFlight;
    QObject::connect(xdotool, &QProcess::finished, form.get(), [this, xdotool, clicked] {
      --clicksInFlight;
      EXPECT_EQ(xdotool->exitCode(), 0) << xdotool->readAllStandardError().toStdString();
      xdotool->deleteLater();
      if (clicked) clicked();
    });
    xdotool->start("xdotool",
                   {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }

  /// Calls `step` every few milliseconds, inside the run's event passes and
  /// its model work alike, until it returns false.
  void Every(int milliseconds, std::function<bool()> step) {
    auto* timer = new QTimer(form.get());
    QObject::connect(timer, &QTimer::timeout, form.get(), [timer, step] {
      if (!step()) timer->stop();
    });
    timer->start(milliseconds);
  }

  /// Runs the event loop until `done` or the timeout; the run's own loop
  /// runs inside.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
  }

  std::unique_ptr<TMainForm> form;
  QStringList errors;
  int clicksInFlight = 0;
};

// Twenty thousand molecules take many seconds to set up. A click on "Стоп"
// two seconds in brings the panels back at once and ends the set-up.
TEST_F(RealInputTest, StopDuringALongSetUp) {
  form->findChild<QLineEdit*>("ViewConstNEdit")->setText("20000");
  form->findChild<QLineEdit*>("ViewConstLEdit")->setText("1e-5");  // a vessel the block fits in
  QElapsedTimer sinceClick;
  qint64 panelsBackAfter = -1;
  bool workRunningAtClick = false;
  RealClick("ViewStartButton");
  QTimer::singleShot(2000, form.get(), [&] {
    workRunningAtClick = form->ModelWorkRunning();
    RealClick("ViewStartButton", [&] { sinceClick.start(); });
    Every(5, [&] {
      if (!sinceClick.isValid() || !Find("ViewStartPanel")->isVisible()) return true;
      panelsBackAfter = sinceClick.elapsed();
      return false;
    });
  });
  ASSERT_TRUE(WaitFor([&] { return panelsBackAfter >= 0 && !form->ModelWorkRunning(); }, 15000))
      << "the panels did not come back";
  std::printf("Stop during the set-up of 20000 molecules: panels back %lld ms after the click\n",
              static_cast<long long>(panelsBackAfter));
  EXPECT_TRUE(workRunningAtClick);
  EXPECT_LT(panelsBackAfter, 1000);
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Two and a half thousand molecules, whose pair forces keep each cycle's
// work beside the window long enough that most clicks land in the middle of
// a pass, as a thousand do on a busy machine; clicks on "Пауза" and
// "Продолжить" at any moment of a cycle: every click acts, a pause within the cycle it came in;
// then "Стоп" ends the run. The run's loop runs inside the click that
// started it, so the script runs on a timer inside the run's event passes.
TEST_F(RealInputTest, EveryClickOnPauseAndStopActsDuringARun) {
  form->findChild<QLineEdit*>("ViewConstNEdit")->setText("2500");
  const auto& run = form->RunController();
  int clicks = 0, acted = 0, landedCycle = 0, maxCyclesToPause = 0;
  bool landed = false;
  bool waiting = false, wantPaused = true, stopClicked = false;
  Every(10, [&] {
    if (!run.Running() || Cycles() < 2) return true;
    if (waiting) {
      // The next click only once this one has acted and xdotool has ended.
      if (run.Paused() != wantPaused || !landed) return true;
      ++acted;
      // Cycles shown since the X server had the click.
      if (wantPaused) maxCyclesToPause = std::max(maxCyclesToPause, Cycles() - landedCycle);
      waiting = false;
      wantPaused = !wantPaused;
      return true;
    }
    if (clicks == 10) {
      stopClicked = true;
      RealClick("ViewStartButton");
      return false;
    }
    ++clicks;
    waiting = true;
    landed = false;
    RealClick("ViewPauseButton", [&] {
      landedCycle = Cycles();
      landed = true;
    });
    std::printf("click %d on Pause in cycle %d\n", clicks, Cycles());
    return true;
  });
  // A click that never acts would leave the run going: end it from here so
  // that the test fails instead of hanging.
  QTimer::singleShot(120000, form.get(), [&] {
    if (run.Running()) form->ViewStartButtonClick();
  });
  RealClick("ViewStartButton");
  ASSERT_TRUE(WaitFor([&] { return stopClicked && !run.Running(); }, 150000))
      << acted << " of " << clicks << " clicks on Pause acted";
  std::printf("%d of %d clicks on Pause acted, the pause at most %d cycle(s) after the click\n",
              acted, clicks, maxCyclesToPause);
  EXPECT_EQ(acted, 10) << acted << " of " << clicks << " clicks on Pause acted";
  // The pause comes at the end of the cycle in progress at the click.
  EXPECT_LE(maxCyclesToPause, 1);
  EXPECT_TRUE(Find("ViewStartPanel")->isVisible());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// The live views opened with a real click during a run, on the screen this
// test is given (CTest runs it at 1366 x 768 and at 1920 x 1080): the
// picture, the views' first graph and their counts are all on the screen
// and apart; where the screen has the room, every view is whole.
TEST_F(RealInputTest, TheViewsOpenBesideThePicture) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const auto& run = form->RunController();
  DravikApp::TLiveViews* views = form->LiveViews();
  const auto global = [](const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
  };
  bool opened = false;
  int exposedTicks = 0;
  // Taken in the run's event passes, once the views have settled.
  QRect picture, viewsFrame, viewport, counts;
  std::vector<QRect> graphs;
  QRect main;
  Every(20, [&] {
    if (!run.Running() || Cycles() < 3) return true;
    if (!opened) {
      opened = true;
      RealClick("ViewViewsButton");
      return true;
    }
    if (!views->isVisible() || !views->windowHandle()->isExposed() || ++exposedTicks < 25)
      return true;
    main = form->frameGeometry();
    picture = global(Find("ViewMainScreen"));
    viewsFrame = views->frameGeometry();
    viewport = global(views->findChild<QScrollArea*>("LiveViewsScroll")->viewport());
    counts = global(views->findChild<QWidget*>("LiveViewsValue1")->parentWidget());
    for (int i = 0; i < DravikApp::TLiveViews::Graphs; ++i)
      graphs.push_back(global(views->Graph(i)));
    form->ViewStartButtonClick();  // Stop
    return false;
  });
  RealClick("ViewStartButton");
  ASSERT_TRUE(WaitFor([&] { return !graphs.empty() && !run.Running(); }, 60000));
  std::printf(
      "screen %dx%d: main window %d,%d %dx%d, picture %d,%d %dx%d, views %d,%d %dx%d "
      "(%s), first graph %d,%d %dx%d, counts %d,%d %dx%d\n",
      screen.width(), screen.height(), main.x(), main.y(), main.width(), main.height(), picture.x(),
      picture.y(), picture.width(), picture.height(), viewsFrame.x(), viewsFrame.y(),
      viewsFrame.width(), viewsFrame.height(), views->Compact() ? "compact" : "two columns",
      graphs[0].x(), graphs[0].y(), graphs[0].width(), graphs[0].height(), counts.x(), counts.y(),
      counts.width(), counts.height());
  EXPECT_TRUE(screen.contains(picture));
  EXPECT_TRUE(screen.contains(viewsFrame));
  EXPECT_FALSE(viewsFrame.intersects(picture));
  // The first graph and the counts show whole in the scrolled area, the
  // graph at least 200 pixels high.
  EXPECT_EQ(graphs[0].intersected(viewport), graphs[0]);
  EXPECT_GE(graphs[0].height(), 200);
  EXPECT_EQ(counts.intersected(viewport), counts);
  if (screen.width() >= 1920) {
    EXPECT_FALSE(views->Compact());
    for (const QRect& graph : graphs) EXPECT_EQ(graph.intersected(viewport), graph);
  }
  views->hide();
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
