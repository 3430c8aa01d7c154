#include "app/ModelWorkRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cfenv>
#include <chrono>
#include <utility>

namespace DravikApp {

TModelWorkRunner::TModelWorkRunner(TActsDuringWork actsDuringWork)
    : actsDuringWork_(std::move(actsDuringWork)) {}

TModelWorkRunner::~TModelWorkRunner() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  posted_.notify_one();
  thread_.join();
}

void TModelWorkRunner::Serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    posted_.wait(lock, [this] { return work_ != nullptr || quit_; });
    if (quit_) return;
    const std::function<void()>& work = *work_;
    lock.unlock();
    try {
      work();
    } catch (...) {
      error_ = std::current_exception();
    }
    lock.lock();
    work_ = nullptr;
    done_ = true;
    // Told under the lock: the waiter may destroy what it is told with once
    // it has seen done_.
    if (onEnd_) onEnd_();
    ended_.notify_one();
  }
}

bool TModelWorkRunner::HoldsInput(QObject* watched, QEvent* event) {
  if (!running_ || !IsUserInput(event->type())) return false;
  // The platform addresses input to the top-level window first; Qt routes
  // it to the widget under the pointer or with the focus only after the
  // filter has let it through. Decide at that widget.
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (actsDuringWork_(widget, event)) return false;
  HoldInput(widget, event);
  return true;
}

bool TModelWorkRunner::IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      // Painting, the window system's own events and closing are no input
      // to hold; closing only requests a stop.
      return false;
  }
}

void TModelWorkRunner::HoldInput(QWidget* widget, const QEvent* event) {
  // Moving the pointer without a button held only hovers: the next move
  // says where the pointer is.
  if (event->type() == QEvent::MouseMove &&
      static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton) {
    return;
  }
  heldInput_.push_back({QPointer<QWidget>(widget), std::unique_ptr<QEvent>(event->clone())});
}

void TModelWorkRunner::DeliverHeldInput() {
  // In the order it came, to the widget it was addressed to, unless that
  // widget has gone meanwhile. Posted events reach the widgets before any
  // input that arrives later.
  std::vector<THeldInput> held;
  held.swap(heldInput_);
  for (THeldInput& input : held) {
    if (input.Receiver != nullptr)
      QCoreApplication::postEvent(input.Receiver.data(), input.Event.release());
  }
}

void TModelWorkRunner::Run(const std::function<void()>& work,
                           const std::function<void()>& alongside) {
  // The work runs on a thread of its own while this thread keeps the window
  // alive; nothing else touches the model meanwhile (the window's filter
  // lets through only what its rule allows, input that only requests a stop
  // or sets the pause flag; other input is held until the work has ended).
  // The work takes this thread's floating-point environment, as a thread
  // started for it would.
  std::fenv_t environment;
  std::fegetenv(&environment);
  if (inRun_) {
    // Work asked for while other work runs (none of the window's own paths
    // does that): on a thread of its own, waited for at once.
    std::exception_ptr error;
    std::thread nested([&] {
      std::fesetenv(&environment);
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
    });
    nested.join();
    if (error) std::rethrow_exception(error);
    return;
  }
  const std::function<void()> inEnvironment = [&] {
    std::fesetenv(&environment);
    work();
  };
  inRun_ = true;
  struct TRunEnd {
    bool& inRun;
    ~TRunEnd() { inRun = false; }
  } runEnd{inRun_};
  QEventLoop loop;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread(&TModelWorkRunner::Serve, this);
    work_ = &inEnvironment;
    done_ = false;
    error_ = nullptr;
    onEnd_ = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
  }
  posted_.notify_one();
  // What fails alongside is reported once the work has ended: the work
  // uses this frame until then.
  std::exception_ptr alongsideError;
  if (alongside) {
    try {
      alongside();
    } catch (...) {
      alongsideError = std::current_exception();
    }
  }
  // Short work (a cycle of a thousand molecules) ends before the window
  // would notice; it is waited for without handling any event.
  bool endedSoon = false;
  {
    std::unique_lock lock(mutex_);
    endedSoon = ended_.wait_for(lock, std::chrono::milliseconds(20), [&] { return done_; });
  }
  bool busyCursor = false;
  if (!endedSoon) {
    running_ = true;
    QTimer busy;
    busy.setSingleShot(true);
    QObject::connect(&busy, &QTimer::timeout, &busy, [&] {
      QApplication::setOverrideCursor(Qt::BusyCursor);
      busyCursor = true;
    });
    busy.start(500 - 20);
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (done_) break;
      }
      loop.exec();
    }
    running_ = false;
    DeliverHeldInput();
  }
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return done_; });
    onEnd_ = nullptr;
    error.swap(error_);
  }
  if (busyCursor) QApplication::restoreOverrideCursor();
  if (error) std::rethrow_exception(error);
  if (alongsideError) std::rethrow_exception(alongsideError);
}

}  // namespace DravikApp
