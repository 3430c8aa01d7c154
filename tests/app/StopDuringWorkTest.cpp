// Stop and closing the window in the middle of a long set-up or cycle: the
// window's own model-work runner runs the work beside the user-interface
// thread, and the Stop click, the close or the stop request acts from that
// thread's event loop while the work runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/DravikMain.h"
#include "model/DravikCore.h"

namespace {

using namespace DravikCore;
using DravikApp::TMainForm;
using DravikBase::TControl;
using Clock = std::chrono::steady_clock;

/// Thrown by the window's end of the program, which then leaves the run.
struct TProgramEnded {};

// The window with its model work counted: at the chosen piece, after a
// delay, the action runs from the window's event loop, as a click handled
// while the work runs.
class TWorkingForm : public TMainForm {
 public:
  TWorkingForm() : TMainForm(',') {}

  int works = 0;
  int actAt = -1;  // the piece of work (counted from 0) to act in
  std::chrono::milliseconds delay{300};
  std::function<void()> action;
  Clock::time_point actedAt, workEndedAt;
  int eventPasses = 0;
  /// Called at every pass over the window's events, with its count.
  std::function<void(int pass)> onEventPass;
  /// Called at every read of a radio group or drop-down box.
  std::function<void(TControl control)> onItemRead;

  void RunModelWork(const std::function<void()>& work) override {
    const int piece = works++;
    QTimer timer;
    timer.setSingleShot(true);
    if (piece == actAt) {
      QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
        actedAt = Clock::now();
        action();
      });
      timer.start(delay);
    }
    TMainForm::RunModelWork([&] {
      try {
        work();
      } catch (...) {
        workEndedAt = Clock::now();
        throw;
      }
      workEndedAt = Clock::now();
    });
  }
  void ProcessMessages() override {
    ++eventPasses;
    if (onEventPass) onEventPass(eventPasses);
    TMainForm::ProcessMessages();
  }
  int ItemIndex(TControl group) override {
    if (onItemRead) onItemRead(group);
    return TMainForm::ItemIndex(group);
  }
};

// The state a stopped Start or cycle must leave as it found it.
struct TState {
  std::size_t records;
  std::int32_t n, cycles;
  long double x, fx, ep, time, deltaTime, minR;
  static TState Take() {
    return {Atoms.size(),
            ConstN,
            CurrentCycles,
            Atoms.size() > 5 ? Atoms[5].X : 0,
            Atoms.size() > 5 ? Atoms[5].FX : 0,
            CurrentFullEp,
            CurrentTime,
            CurrentDeltaTime,
            CurrentMinR};
  }
  bool operator==(const TState&) const = default;
};

class StopDuringWork : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    form = std::make_unique<TWorkingForm>();
    form->ShowError = [this](const QString& message) { errors << message; };
    form->ShowWarningHook = [](const QString&) {};
    form->ConfirmHook = [](const QString&) { return true; };
    form->EndProgramHook = [this] {
      ++endProgramCalls;
      throw TProgramEnded{};
    };
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    ResetModel();
  }

  /// A finished short run at the opening values: the state before.
  void RunShortly() {
    form->onEventPass = [this](int pass) {
      if (pass == 2) form->ViewStartButtonClick();
    };
    form->ViewStartButtonClick();
    form->onEventPass = nullptr;
    ASSERT_FALSE(form->RunController().Running());
  }
  /// 20 000 molecules (the letter П of 180 by 180 cells) in a vessel that
  /// holds them.
  void UseTwentyThousand() {
    form->findChild<QLineEdit*>("ViewConstNEdit")->setText("20000");
    form->findChild<QLineEdit*>("ViewConstLEdit")->setText("1e-5");
  }
  /// A click on Stop as the platform delivers it, through the window's
  /// filters.
  void ClickStop() {
    auto* button = form->findChild<QWidget*>("ViewStartButton");
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(form.get(), button->rect().center()));
  }
  QString StartCaption() const {
    return form->findChild<QAbstractButton*>("ViewStartButton")->text();
  }
  double AnsweredInSeconds() const {
    return std::chrono::duration<double>(form->workEndedAt - form->actedAt).count();
  }

  std::unique_ptr<TWorkingForm> form;
  QStringList errors;
  int endProgramCalls = 0;
};

// A set-up of 20 000 molecules takes many seconds; Stop 0.3 s into it ends
// the Start with the run before it in place and the window as after Stop.
TEST_F(StopDuringWork, StopDuringTheSetUpOfTwentyThousand) {
  RunShortly();
  const TState before = TState::Take();
  UseTwentyThousand();
  form->actAt = form->works;  // the set-up
  form->action = [this] { ClickStop(); };
  form->ViewStartButtonClick();
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_EQ(StartCaption(), "Старт");
  EXPECT_TRUE(TState::Take() == before);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  std::printf("stop during the set-up of 20000 answered in %.3f s\n", AnsweredInSeconds());
}

// Stop 0.3 s into the first cycle of 20 000 molecules: the cycle is undone
// and the model is as the set-up left it.
TEST_F(StopDuringWork, StopDuringACycleOfTwentyThousand) {
  UseTwentyThousand();
  form->actAt = 1;  // the first cycle's integration step
  TState afterSetUp{};
  form->onItemRead = [&](TControl control) {
    if (control == TControl::ViewStartMethodKindGroup && form->works == 1)
      afterSetUp = TState::Take();
  };
  form->action = [this] { ClickStop(); };
  form->ViewStartButtonClick();
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_EQ(form->eventPasses, 0) << "no cycle completed";
  EXPECT_TRUE(TState::Take() == afterSetUp);
  EXPECT_EQ(CurrentCycles, 1);
  std::printf("stop during a cycle of 20000 answered in %.3f s\n", AnsweredInSeconds());
}

// Closing the window during the set-up stops the work and then ends the
// program from the run.
TEST_F(StopDuringWork, ClosingDuringTheSetUpEndsTheProgramOnceTheWorkHasStopped) {
  RunShortly();
  const std::int32_t molecules = ConstN;
  UseTwentyThousand();
  form->actAt = form->works;
  form->action = [this] { form->close(); };
  EXPECT_THROW(form->ViewStartButtonClick(), TProgramEnded);
  EXPECT_EQ(endProgramCalls, 1);
  EXPECT_EQ(ConstN, molecules);
}

// A stop request alone, as the recorder's signal handler makes it, ends the
// run as Stop does.
TEST_F(StopDuringWork, AStopRequestAloneEndsTheRunAsStopDoes) {
  UseTwentyThousand();
  form->actAt = 0;
  form->action = [] { RequestStop(); };
  form->ViewStartButtonClick();
  EXPECT_FALSE(form->RunController().Running());
  EXPECT_EQ(StartCaption(), "Старт");
  EXPECT_TRUE(Atoms.empty());
}

}  // namespace
