// Stop and closing the window in the middle of a long set-up or cycle,
// through the real controller: the window runs the model work beside its
// own thread, as the main window does, and Stop acts from there.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "model/DravikCore.h"
#include "run/RunController.h"
#include "tests/run/FakeWindow.h"

namespace {

using namespace DravikCore;
using DravikBase::TControl;
using DravikRun::TRunController;
using DravikRunTest::TFakeWindow;
using DravikRunTest::TProgramEnded;
using Clock = std::chrono::steady_clock;

// A window that runs each piece of model work on a thread of its own and,
// at the chosen piece, acts after a delay from its own thread, as a click
// handled while the work runs.
class TWorkingWindow : public TFakeWindow {
 public:
  int works = 0;
  int actAt = -1;  // the piece of work (counted from 0) to act in
  std::chrono::milliseconds delay{300};
  std::function<void()> action;
  Clock::time_point actedAt, workEndedAt;

  void RunModelWork(const std::function<void()>& work) override {
    const int piece = works++;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    std::thread thread([&] {
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      std::lock_guard lock(mutex);
      done = true;
      workEndedAt = Clock::now();
      ended.notify_one();
    });
    {
      std::unique_lock lock(mutex);
      if (piece == actAt && !ended.wait_for(lock, delay, [&] { return done; })) {
        lock.unlock();
        actedAt = Clock::now();
        action();
      }
    }
    thread.join();
    if (error) std::rethrow_exception(error);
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
  void SetUp() override { ResetModel(); }
  void TearDown() override { ResetModel(); }

  /// A finished short run of the fake's eight molecules: the state before.
  void RunShortly() {
    window.At(2, [this] { controller.ViewStartButtonClick(); });
    controller.ViewStartButtonClick();
    ASSERT_FALSE(controller.Running());
  }
  /// 20 000 molecules (the letter П of 180 by 180 cells) in a vessel that
  /// holds them, over three times the opening one.
  void UseTwentyThousand() {
    window.edits[TControl::ViewConstNEdit] = "20000";
    window.edits[TControl::ViewConstLEdit] = "1e-5";
  }
  double AnsweredInSeconds() const {
    return std::chrono::duration<double>(window.workEndedAt - window.actedAt).count();
  }

  TWorkingWindow window;
  TRunController controller{window};
};

// A set-up of 20 000 molecules takes many seconds; Stop 0.3 s into it ends
// the Start with the run before it in place and the window as after Stop.
TEST_F(StopDuringWork, StopDuringTheSetUpOfTwentyThousand) {
  RunShortly();
  const TState before = TState::Take();
  UseTwentyThousand();
  window.actAt = window.works;  // the set-up
  window.action = [this] { controller.ViewStartButtonClick(); };
  controller.ViewStartButtonClick();
  EXPECT_FALSE(controller.Running());
  EXPECT_EQ(window.captions[TControl::ViewStartButton], "Старт");
  EXPECT_TRUE(TState::Take() == before);
  std::printf("stop during the set-up of 20000 answered in %.3f s\n", AnsweredInSeconds());
}

// Stop 0.3 s into the first cycle of 20 000 molecules: the cycle is undone
// and the model is as the set-up left it.
TEST_F(StopDuringWork, StopDuringACycleOfTwentyThousand) {
  UseTwentyThousand();
  window.actAt = 1;  // the first cycle's integration step
  TState afterSetUp{};
  window.onCall = [&](const std::string& entry) {
    if (entry == "read ViewStartMethodKindGroup" && window.works == 1) afterSetUp = TState::Take();
  };
  window.action = [this] { controller.ViewStartButtonClick(); };
  controller.ViewStartButtonClick();
  EXPECT_FALSE(controller.Running());
  EXPECT_EQ(window.eventPasses, 0) << "no cycle completed";
  EXPECT_TRUE(TState::Take() == afterSetUp);
  EXPECT_EQ(CurrentCycles, 1);
  std::printf("stop during a cycle of 20000 answered in %.3f s\n", AnsweredInSeconds());
}

// Closing the window during the set-up stops the work and then ends the
// program from the controller.
TEST_F(StopDuringWork, ClosingDuringTheSetUpEndsTheProgramOnceTheWorkHasStopped) {
  RunShortly();
  UseTwentyThousand();
  window.actAt = window.works;
  window.action = [this] {
    window.terminated = true;
    RequestStop();
  };
  EXPECT_THROW(controller.ViewStartButtonClick(), TProgramEnded);
  EXPECT_EQ(window.endProgramCalls, 1);
  EXPECT_EQ(ConstN, 8);
}

// A stop request alone, as the recorder's signal handler makes it, ends the
// run as Stop does.
TEST_F(StopDuringWork, AStopRequestAloneEndsTheRunAsStopDoes) {
  UseTwentyThousand();
  window.actAt = 0;
  window.action = [] { RequestStop(); };
  controller.ViewStartButtonClick();
  EXPECT_FALSE(controller.Running());
  EXPECT_EQ(window.captions[TControl::ViewStartButton], "Старт");
  EXPECT_TRUE(Atoms.empty());
}

}  // namespace
