// Demonstration runs driven through the buttons: cycles and indicators, Pause,
// Continue and Stop at chosen cycles, a refused Start, and closing the window
// during a run. A script scheduled before the click that starts the loop acts
// inside the run's event passes.
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/DravikCore.h"
#include "render/FrameDrawing.h"
#include "run/RunController.h"
#include "tests/app/AppTestSupport.h"

namespace DravikAppTest {
namespace {

class RunTest : public TFormTest {
 protected:
  void SetUp() override {
    TFormTest::SetUp();
    // A small block keeps every cycle short.
    SetText("ViewConstNEdit", "20");
    Find<TRadioGroup>("ViewStartFormKindGroup")->SetItemIndex(0);
  }

  int Cycles() const { return Text("ViewCurrentCyclesLabel").toInt(); }

  bool Idle() const {
    return Text("ViewStartButton") == "Старт" && Shown("ViewStartPanel") &&
           !Shown("ViewMainPanel") && !form->RunController().Running() &&
           !form->RunController().Paused();
  }

  /// Starts a run that is stopped in the event pass of cycle `stopAt`.
  void RunUntil(int stopAt) {
    TEventScript script([&] {
      if (Cycles() < stopAt) return true;
      Click("ViewStartButton");
      return false;
    });
    Click("ViewStartButton");
  }
};

TEST_F(RunTest, StartRunsCyclesShowsFramesAndIndicatorsUntilStop) {
  RunUntil(1);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Cycles(), 1);
  // The first step is 0 long: after it the time equals the step just computed.
  EXPECT_EQ(Text("ViewCurrentTimeLabel"), Text("ViewCurrentDeltaTimeLabel"));
  EXPECT_EQ(Text("ViewCurrentTimeLabel"), "1E-13");

  RunUntil(5);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Cycles(), 5);
  EXPECT_EQ(Text("ViewCurrentTimeLabel"), "5E-13");
  EXPECT_EQ(Text("ViewCurrentPullLabel"), "0");
  // The shape rounds the count; liquid and gas together are all molecules.
  EXPECT_EQ(Text("ViewCurrentPhase1Label").toInt() + Text("ViewCurrentPhase2Label").toInt(),
            DravikCore::ConstN);
  EXPECT_GT(DravikCore::ConstN, 0);
  EXPECT_TRUE(Text("ViewCurrentFaultLabel").endsWith('%'));
  // Value labels show their whole text.
  EXPECT_GE(Find("ViewCurrentFullEkLabel")->width(),
            Find("ViewCurrentFullEkLabel")->sizeHint().width());

  // The last frame stays: molecules in the liquid colour on the background.
  const QImage frame = Find<DravikApp::TImage>("ViewMainScreen")->Image();
  ASSERT_EQ(frame.size(), QSize(700, 700));
  EXPECT_EQ(frame.pixel(0, 0), form->ButtonFaceColor());
  int liquid = 0;
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 700; ++x) liquid += frame.pixel(x, y) == qRgb(0, 0, 255);
  }
  EXPECT_GT(liquid, 20);
}

TEST_F(RunTest, PauseHoldsTheLoopUntilContinueThenStopEndsIt) {
  int pausedPasses = 0;
  QStringList pauseCaptions;
  TEventScript script([&] {
    const auto& run = form->RunController();
    if (!run.Paused() && Cycles() == 3 && pausedPasses == 0) {
      Click("ViewPauseButton");
      pauseCaptions << Text("ViewPauseButton");
    } else if (run.Paused()) {
      EXPECT_EQ(Cycles(), 3);  // no cycle while paused
      if (++pausedPasses == 5) {
        Click("ViewPauseButton");
        pauseCaptions << Text("ViewPauseButton");
      }
    } else if (Cycles() >= 6) {
      Click("ViewStartButton");
      return false;
    }
    return true;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(pauseCaptions, QStringList({"Продолжить", "Пауза"}));
  EXPECT_EQ(pausedPasses, 5);
  EXPECT_EQ(Cycles(), 6);
  EXPECT_TRUE(Idle());
}

TEST_F(RunTest, APausedRunSleepsUntilTheNextEvent) {
  // Paused in cycle 2, then left alone until a timer presses Stop. A pause
  // that polls never lets the event dispatcher block; one that waits blocks,
  // and wakes only for the few events that do arrive.
  int blocks = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  const auto counter = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                        [&] { blocks += form->RunController().Paused() ? 1 : 0; });
  TEventScript pause([&] {
    if (Cycles() < 2) return true;
    Click("ViewPauseButton");
    QTimer::singleShot(300, form.get(), [&] { Click("ViewStartButton"); });
    return false;
  });
  Click("ViewStartButton");
  QObject::disconnect(counter);

  EXPECT_TRUE(Idle());
  EXPECT_EQ(Cycles(), 2);
  EXPECT_GE(blocks, 1) << "the pause never waited for an event";
  EXPECT_LE(blocks, 30) << "the pause woke up far more often than events arrived";
}

TEST_F(RunTest, StopWhilePausedAndTheNextStartBeginsUnpaused) {
  TEventScript pauseThenStop([&] {
    if (Cycles() < 2) return true;
    if (!form->RunController().Paused()) {
      Click("ViewPauseButton");
      return true;
    }
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Cycles(), 2);

  QString captionDuringRun;
  TEventScript stop([&] {
    captionDuringRun = Text("ViewPauseButton");
    EXPECT_FALSE(form->RunController().Paused());
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  EXPECT_EQ(captionDuringRun, "Пауза");
  EXPECT_EQ(Cycles(), 1);
  EXPECT_TRUE(errors.isEmpty());
}

// A refused Start after a run: the reason in the window's own error box,
// closed by a click on its button, and the window back at the panels with
// the field at fault focused and its text marked; no trace of a run is left
// for Pause to toggle.
TEST_F(RunTest, ARefusedStartLandsOnThePanelsWithTheFieldAtFault) {
  const struct {
    const char* name;
    const char* field;
    const char* text;
    QString message;  // its beginning
  } cases[] = {
      {"no whole number", "ViewConstNEdit", "12a", "'12a' is not a valid integer value"},
      {"a point under a comma locale", "ViewStartFullEkEdit", "0.4",
       "'0.4' is not a valid floating point value"},
      {"a block too large for the vessel", "ViewConstNEdit", "5000",
       "Блок молекул не помещается в сосуд: "},
  };
  form->ShowError = [this](const QString& message) {
    errors << message;
    QMessageBox::critical(form.get(), form->windowTitle(), message);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetText("ViewConstNEdit", "20");
    SetText("ViewStartFullEkEdit", "0,2");
    RunUntil(3);
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    SetText(c.field, c.text);
    Find("ViewStartButton")->setFocus();

    // The box's OK, clicked once the box is on the screen.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed())
        return;
      poll.stop();
      QAbstractButton* ok = box->buttons().value(0);
      QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                        ok->mapTo(box, ok->rect().center()));
    });
    poll.start();
    Click("ViewStartButton");
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QTRY_VERIFY(form->isActiveWindow());

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Shown("ViewPauseButton"));
    auto* edit = Find<QLineEdit>(c.field);
    EXPECT_EQ(QApplication::focusWidget(), edit)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("no focus"));
    EXPECT_EQ(edit->selectedText(), c.text);
    EXPECT_EQ(Cycles(), 3) << "the previous run's indicators stay behind the panels";
    errors.clear();
  }
}

// The movable lid, ticked by a click: the run has it at the mass and
// pressure typed, draws it, and shows the area under it and the density;
// a mass that is none or a pull instead of a load is refused at Start, on
// its field.
TEST_F(RunTest, TheLidTickedByAClickRunsAndItsBadFieldsAreRefused) {
  // A check box answers a click on its box or its caption, not on the blank
  // rest of its row: the click goes to its box.
  QWidget* lid = Find("ViewStartLidCheckBox");
  const auto clickLid = [&] {
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      lid->mapTo(form.get(), QPoint(8, lid->height() / 2)));
  };
  EXPECT_FALSE(Find<QCheckBox>("ViewStartLidCheckBox")->isChecked());
  clickLid();
  ASSERT_TRUE(Find<QCheckBox>("ViewStartLidCheckBox")->isChecked());
  SetText("ViewStartLidMassEdit", "2e-20");
  SetText("ViewStartLidPressureEdit", "0,05");
  RunUntil(5);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(DravikCore::StartLid, 1);
  EXPECT_EQ(DravikCore::ConstLidMass, 2e-20L);
  EXPECT_EQ(DravikCore::ConstLidPressure, 0.05L);
  EXPECT_GT(DravikCore::LidY, 0);
  EXPECT_LT(DravikCore::LidY, DravikCore::ConstL);
  EXPECT_NE(Text("ViewCurrentLidAreaLabel"), "—");
  EXPECT_NE(Text("ViewCurrentDensityLabel"), "—");
  // Both rows lie inside the indicators' box, below its last row.
  QWidget* box = Find("ViewMainGroupBox");
  const int errorRow = Find("ViewCurrentErrorLabel")->y();
  for (const char* name : {"ViewCurrentLidAreaCaptionLabel", "ViewCurrentLidAreaLabel",
                           "ViewCurrentDensityCaptionLabel", "ViewCurrentDensityLabel"}) {
    const QWidget* label = Find(name);
    EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box, QPoint(0, 0)), label->size())))
        << name;
    EXPECT_GT(label->y(), errorRow) << name;
  }
  // The lid's bar crosses the picture at its height.
  const QImage frame = Find<DravikApp::TImage>("ViewMainScreen")->Image();
  const int row = DravikRender::ToScreen(DravikCore::LidY);
  ASSERT_TRUE(row >= 0 && row < 700);
  EXPECT_EQ(frame.pixel(0, row), DravikRender::LidPixel);
  EXPECT_EQ(frame.pixel(699, row), DravikRender::LidPixel);

  const struct {
    const char* field;
    const char* text;
    QString message;  // its beginning
  } cases[] = {
      {"ViewStartLidMassEdit", "0", "Масса крышки должна быть больше нуля"},
      {"ViewStartLidMassEdit", "-1e-20", "Масса крышки должна быть больше нуля"},
      {"ViewStartLidPressureEdit", "-0,1", "Давление на крышку не может быть отрицательным"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetText("ViewStartLidMassEdit", "1e-20");
    SetText("ViewStartLidPressureEdit", "0,1");
    SetText(c.field, c.text);
    errors.clear();
    Click("ViewStartButton");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(QApplication::focusWidget(), Find(c.field));
  }
  // Without the lid its fields are not read at all.
  clickLid();
  errors.clear();
  RunUntil(2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(DravikCore::StartLid, 0);
  // and the lid run's area and density are not shown as this run's.
  EXPECT_EQ(Text("ViewCurrentLidAreaLabel"), "—");
  EXPECT_EQ(Text("ViewCurrentDensityLabel"), "—");
  // The rows are back where a run without the lid always had them.
  EXPECT_EQ(Find("ViewCurrentErrorLabel")->y(), 32 + 24 * 24);
}

// "Площадь" and "Потенциальная эн." are written every 600 cycles: a run
// shows a dash for them until then, never the previous run's values.
TEST_F(RunTest, TheSixHundredCycleMeansShowADashUntilTheRunComputesThem) {
  RunUntil(600);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const QString areaA = Text("ViewSaverage"), energyA = Text("ViewAverage");
  EXPECT_NE(areaA, "—");
  EXPECT_NE(energyA, "—");

  QStringList seen;
  TEventScript script([&] {
    if (Cycles() == 1 || Cycles() == 150)
      seen << Text("ViewSaverage") + " | " + Text("ViewAverage");
    if (Cycles() < 150) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  EXPECT_TRUE(Idle());
  EXPECT_EQ(seen, QStringList({"— | —", "— | —"}));
}

// A molecule that leaves the vessel pauses the run in its cycle, with a
// warning naming the cycle; so does the runaway that comes before it, and
// Continue goes on. The label below the indicators counts the molecules out.
TEST_F(RunTest, AnEscapePausesTheRunWithAWarning) {
  // A block at rest squeezed below the equilibrium spacing, with a step far
  // too long: it bursts, and molecules fly out within a few cycles. Without
  // start energy no velocity is drawn, so every seed gives the same run.
  SetText("ViewStartFullEkEdit", "0");
  SetText("ViewConstCEdit", "0,9");
  SetText("ViewStartDeltaTimeEdit", "1e-12");
  EXPECT_EQ(Text("ViewCurrentOutsideLabel"), "");
  int escapeCycle = 0;
  int pausedPasses = 0;
  std::vector<DravikRun::TWatchEvent> events;
  QString pauseCaption;
  TEventScript script([&] {
    if (form->RunController().Paused()) {
      if (pausedPasses == 0) {
        events.push_back(form->RunController().LastWarning());
        if (events.back() == DravikRun::TWatchEvent::Escape) escapeCycle = Cycles();
        pauseCaption = Text("ViewPauseButton");
      }
      if (++pausedPasses == 3) {
        pausedPasses = 0;
        Click("ViewPauseButton");
      }
      return true;
    }
    if (escapeCycle == 0 || Cycles() < escapeCycle + 10) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_GT(escapeCycle, 1);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), DravikRun::TWatchEvent::Escape);
  EXPECT_EQ(warnings.size(), static_cast<qsizetype>(events.size()));
  EXPECT_EQ(warnings.back(), QString::fromStdString(DravikRun::EscapeWarning(escapeCycle)));
  for (std::size_t i = 0; i + 1 < events.size(); ++i)
    EXPECT_EQ(events[i], DravikRun::TWatchEvent::Runaway) << "a runaway before the escape";
  EXPECT_EQ(pauseCaption, "Продолжить");
  EXPECT_EQ(Text("ViewCurrentErrorLabel"), "1");
  EXPECT_TRUE(Text("ViewCurrentOutsideLabel").startsWith("Молекул вне сосуда: "));
  EXPECT_EQ(Cycles(), escapeCycle + 10);
  EXPECT_TRUE(Idle());
}

// A Start whose first step will be far beyond the base step asks first; "no"
// brings the panels back as Stop does.
TEST_F(RunTest, AFirstStepFarBeyondTheBaseStepIsAskedAbout) {
  Find<TRadioGroup>("ViewStartStepKindGroup")->SetItemIndex(2);  // heuristic
  SetText("ViewStartStepKindEdit", "0,1");                       // at most the start energy 0,2
  confirmAnswer = false;
  Click("ViewStartButton");
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].startsWith("Первый шаг по времени будет в 11,"))
      << questions[0].toStdString();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(warnings.isEmpty());
  EXPECT_TRUE(Idle());
}

// The same question in the window's own box, answered as a user answers it:
// a click on one of its Russian buttons, through the box's window.
TEST_F(RunTest, TheQuestionIsAnsweredByAClickInItsBox) {
  form->ConfirmHook = windowConfirm;
  Find<TRadioGroup>("ViewStartStepKindGroup")->SetItemIndex(2);
  SetText("ViewStartStepKindEdit", "0,1");
  for (const char* answer : {"Не начинать", "Начать"}) {
    SCOPED_TRACE(answer);
    QString question;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
      // Once the box is on the screen with its buttons laid out.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed())
        return;
      poll.stop();
      question = box->text();
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() != answer) continue;
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(box, button->rect().center()));
      }
    });
    poll.start();
    // A run that goes on is stopped in the event pass of its second cycle
    // (whose long step the watchdog warns of).
    TEventScript stop([&] {
      if (Cycles() < 2) return true;
      Click("ViewStartButton");
      return false;
    });
    Click("ViewStartButton");
    EXPECT_TRUE(question.startsWith("Первый шаг по времени будет в 11,")) << question.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Cycles(), std::string_view(answer) == "Начать" ? 2 : 1);
  }
}

// Going on after that question: the runaway that follows heats the molecules
// so much that the heuristic step, divided by their kinetic energy, falls
// below a millionth of the base step and "Время" stands still. The watchdog
// pauses the run and says so, after its warnings of the runaway.
TEST_F(RunTest, AStepCollapsedAfterTheQuestionIsWarnedOf) {
  SetText("ViewConstNEdit", "100");
  Find<TRadioGroup>("ViewStartStepKindGroup")->SetItemIndex(2);
  SetText("ViewStartStepKindEdit", "0,1");
  confirmAnswer = true;
  std::vector<DravikRun::TWatchEvent> events;
  int collapsedAt = 0;
  QString timeAtTen;
  TEventScript script([&] {
    if (form->RunController().Paused()) {
      events.push_back(form->RunController().LastWarning());
      if (events.back() == DravikRun::TWatchEvent::CollapsedStep) collapsedAt = Cycles();
      Click("ViewPauseButton");
      return true;
    }
    if (Cycles() == 10) timeAtTen = Text("ViewCurrentTimeLabel");
    if (Cycles() < 20) return true;
    Click("ViewStartButton");
    return false;
  });
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_EQ(questions.size(), 1);
  ASSERT_GT(collapsedAt, 1);
  EXPECT_LE(collapsedAt, 10);
  EXPECT_EQ(events.front(), DravikRun::TWatchEvent::Runaway);
  EXPECT_EQ(std::count(events.begin(), events.end(), DravikRun::TWatchEvent::CollapsedStep), 1);
  EXPECT_EQ(warnings.size(), static_cast<qsizetype>(events.size()));
  EXPECT_TRUE(
      warnings.contains(QString::fromStdString(DravikRun::CollapsedStepWarning(collapsedAt))));
  // Stands still as the class sees it: each step is under a millionth of
  // the base step, and the start is drawn from the clock, so the last of
  // the label's digits may still move.
  const double before = QString(timeAtTen).replace(',', '.').toDouble();
  const double after = QString(Text("ViewCurrentTimeLabel")).replace(',', '.').toDouble();
  EXPECT_GT(before, 0);
  EXPECT_LE(std::fabs(after - before), 1e-5 * before) << "the model time stands still";
  EXPECT_EQ(Cycles(), 20);
  EXPECT_TRUE(Idle());
}

/// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The set-up of 20 000 molecules takes many seconds. Meanwhile the picture
// repaints, a busy cursor shows after half a second, Pause acts at once, a
// click on another control waits for the end of the work and then acts, and
// Stop brings the panels back at once and ends the Start with the window as
// after Stop. Every click goes through the window, as the platform delivers
// it.
TEST_F(RunTest, ALongSetUpKeepsTheWindowAliveAndAnswersEveryClick) {
  SetText("ViewConstNEdit", "20000");
  SetText("ViewConstLEdit", "1e-5");  // a vessel that holds the block
  QWidget* picture = Find("ViewMainScreen");
  auto* pages = Find<DravikApp::TPageControl>("PageControl");
  TPaintCounter counter(picture);
  int paintsDuringWork = -1, pageDuringWork = -1;
  bool busyCursor = false, pausedDuringWork = false, workRunning = false, panelsBack = false;
  bool viewsDuringWork = true;
  QElapsedTimer sinceStop;
  qint64 stopToIdle = -1;
  QTimer::singleShot(100, form.get(), [&] { Click("ViewPauseButton"); });
  // The views measure the model when they open: the click waits for the
  // work to end. A tab leaves the model alone and switches at once.
  QTimer::singleShot(150, form.get(), [&] { Click("ViewViewsButton"); });
  QTimer::singleShot(160, form.get(), [&] {
    ClickAt(pages->TabButton(1));
    pageDuringWork = pages->ActivePageIndex();
    ClickAt(pages->TabButton(0));
  });
  QTimer::singleShot(200, form.get(), [&] {
    counter.paints = 0;
    picture->update();
  });
  QTimer::singleShot(700, form.get(), [&] {
    paintsDuringWork = counter.paints;
    workRunning = form->ModelWorkRunning();
    busyCursor = QApplication::overrideCursor() != nullptr &&
                 QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    pausedDuringWork = form->RunController().Paused() && Text("ViewPauseButton") == "Продолжить";
    viewsDuringWork = form->LiveViews()->isVisible();
    sinceStop.start();
    Click("ViewStartButton");
    panelsBack = Shown("ViewStartPanel") && !Shown("ViewMainPanel");
  });
  Click("ViewStartButton");
  stopToIdle = sinceStop.elapsed();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  EXPECT_TRUE(workRunning);
  EXPECT_GT(paintsDuringWork, 0);
  EXPECT_TRUE(busyCursor);
  EXPECT_TRUE(pausedDuringWork);
  EXPECT_EQ(pageDuringWork, 1) << "a tab waited for the work";
  EXPECT_FALSE(viewsDuringWork) << "the views opened in the middle of the work";
  EXPECT_TRUE(panelsBack);
  // The work sees the stop request within a row of its pass.
  EXPECT_LT(stopToIdle, 300);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Cycles(), 0);
  // The held click on the views' button has acted once the work ended.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->LiveViews()->isVisible());
  form->LiveViews()->hide();
  EXPECT_TRUE(Idle());
}

// Two thousand molecules: each cycle's pair forces run beside the window for
// longer than it waits for short work. A click on Pause in the middle of a
// pass pauses the run at the end of that cycle, and Stop in the middle of a
// pass ends the run there.
TEST_F(RunTest, PauseAndStopActWhenClickedInTheMiddleOfAPass) {
  SetText("ViewConstNEdit", "2000");
  int clickedInCycle = 0, pausedInCycle = 0;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
    const auto& run = form->RunController();
    if (clickedInCycle == 0 && form->ModelWorkRunning() && Cycles() >= 2) {
      clickedInCycle = Cycles() + 1;  // the labels show the last complete cycle
      Click("ViewPauseButton");
    } else if (clickedInCycle != 0 && pausedInCycle == 0 && run.Paused() &&
               !form->ModelWorkRunning()) {
      pausedInCycle = Cycles();
      Click("ViewPauseButton");  // continue
    } else if (pausedInCycle != 0 && form->ModelWorkRunning()) {
      Click("ViewStartButton");
      poll.stop();
    }
  });
  poll.start();
  Click("ViewStartButton");
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_NE(clickedInCycle, 0) << "no pass lasted long enough to be clicked in";
  EXPECT_EQ(pausedInCycle, clickedInCycle);
  EXPECT_TRUE(Idle());
  // Stopped in the middle of the next cycle: that cycle is undone, unless
  // its work had just ended when the click came.
  EXPECT_GE(Cycles(), pausedInCycle);
  EXPECT_LE(Cycles(), pausedInCycle + 1);
}

// Closing the window in the middle of a long set-up stops it and ends the
// program.
TEST_F(RunTest, ClosingTheWindowDuringALongSetUpEndsTheProgram) {
  SetText("ViewConstNEdit", "20000");
  SetText("ViewConstLEdit", "1e-5");  // a vessel that holds the block
  QTimer::singleShot(300, form.get(), [&] { form->close(); });
  EXPECT_THROW(form->ViewStartButtonClick(), TProgramEnded);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

/// Closing the window in the event pass of cycle 2, running or paused, ends
/// the program right there: no further cycle, no message.
class CloseTest : public RunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseTest, ClosingTheWindowDuringARunEndsTheProgram) {
  const bool paused = GetParam();
  int closedAt = 0;
  TEventScript closer([&] {
    if (Cycles() < 2) return true;
    if (paused && !form->RunController().Paused()) {
      Click("ViewPauseButton");
      return true;
    }
    closedAt = Cycles();
    form->close();
    return false;
  });
  // The handler itself, so that the end of the program (an exception here)
  // passes no Qt event delivery on its way to the test.
  EXPECT_THROW(form->ViewStartButtonClick(), TProgramEnded);
  EXPECT_EQ(closedAt, 2);
  EXPECT_EQ(Cycles(), 2);
  EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RunningOrPaused, CloseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Paused" : "Running"; });

}  // namespace
}  // namespace DravikAppTest
