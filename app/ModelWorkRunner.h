// Model work beside the window: a thread for the work while the window's
// thread keeps repainting, with the input that may act meanwhile chosen by
// the window and the rest held until the work has ended.
#pragma once

#include <QEvent>
#include <QPointer>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class QWidget;

namespace DravikApp {

/// Runs model work on a thread of its own while the calling (user-interface)
/// thread runs an event loop. Input addressed to a widget meanwhile acts only
/// where the window's rule allows it; other input is held and posted to its
/// widgets, in order, once the work has ended. A busy cursor shows after half
/// a second of work. The thread is started by the first work and kept for
/// the next: a run gives it two pieces of work a cycle.
class TModelWorkRunner {
 public:
  /// Whether input addressed to the widget may act while work runs.
  using TActsDuringWork = std::function<bool(const QWidget* widget, const QEvent* event)>;

  explicit TModelWorkRunner(TActsDuringWork actsDuringWork);
  ~TModelWorkRunner();
  TModelWorkRunner(const TModelWorkRunner&) = delete;
  TModelWorkRunner& operator=(const TModelWorkRunner&) = delete;

  /// Runs the work and returns once it has ended; rethrows what it threw.
  /// Once the work has begun, meanwhile runs alongside (on this thread;
  /// it must not touch what the work uses), then waits. Short work (ending
  /// within 20 ms) is waited for without handling any event.
  void Run(const std::function<void()>& work, const std::function<void()>& alongside = {});

  /// True while work runs and the event loop turns (see Run).
  bool Running() const { return running_; }

  /// For the window's application event filter: true when the event is
  /// input that may not act now, which is then held.
  bool HoldsInput(QObject* watched, QEvent* event);

 private:
  /// Input from the user, which model work must not see act in the middle of
  /// a pass unless the window's rule says so.
  static bool IsUserInput(QEvent::Type type);
  /// Keeps a copy of input that may not act yet, for DeliverHeldInput.
  void HoldInput(QWidget* widget, const QEvent* event);
  /// Posts the held input to its widgets once model work has ended: a click
  /// during a pass acts after it, never vanishes.
  void DeliverHeldInput();

  struct THeldInput {
    QPointer<QWidget> Receiver;
    std::unique_ptr<QEvent> Event;
  };

  /// The work thread's loop: takes each posted work, runs it in the
  /// poster's floating-point environment, reports its end.
  void Serve();

  TActsDuringWork actsDuringWork_;
  std::vector<THeldInput> heldInput_;
  bool running_ = false;
  /// Inside Run (this thread only).
  bool inRun_ = false;

  // The work thread and what it is handed, under mutex_.
  std::mutex mutex_;
  std::condition_variable posted_, ended_;
  const std::function<void()>* work_ = nullptr;
  std::function<void()> onEnd_;
  bool done_ = false;
  bool quit_ = false;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace DravikApp
