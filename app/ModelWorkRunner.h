// Model work beside the window: a thread for the work while the window's
// thread keeps repainting, with the input that may act meanwhile chosen by
// the window and the rest held until the work has ended.
#pragma once

#include <QEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace DravikApp {

/// Runs model work on a thread of its own while the calling (user-interface)
/// thread runs an event loop. Input addressed to a widget meanwhile acts only
/// where the window's rule allows it; other input is held and posted to its
/// widgets, in order, once the work has ended. A busy cursor shows after half
/// a second of work.
class TModelWorkRunner {
 public:
  /// Whether input addressed to the widget may act while work runs.
  using TActsDuringWork = std::function<bool(const QWidget* widget, const QEvent* event)>;

  explicit TModelWorkRunner(TActsDuringWork actsDuringWork);
  TModelWorkRunner(const TModelWorkRunner&) = delete;
  TModelWorkRunner& operator=(const TModelWorkRunner&) = delete;

  /// Runs the work and returns once it has ended; rethrows what it threw.
  /// Short work (ending within 20 ms) is waited for without handling any
  /// event.
  void Run(const std::function<void()>& work);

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

  TActsDuringWork actsDuringWork_;
  std::vector<THeldInput> heldInput_;
  bool running_ = false;
};

}  // namespace DravikApp
