#include "app/ModelWorkRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace DravikApp {

TModelWorkRunner::TModelWorkRunner(TActsDuringWork actsDuringWork)
    : actsDuringWork_(std::move(actsDuringWork)) {}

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

void TModelWorkRunner::Run(const std::function<void()>& work) {
  // The work runs on a thread of its own while this thread keeps the window
  // alive; nothing else touches the model meanwhile (the window's filter
  // lets through only what its rule allows, input that only requests a stop
  // or sets the pause flag; other input is held until the work has ended).
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr error;
  QEventLoop loop;
  std::thread thread([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    ended.notify_one();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // Short work (a cycle of a thousand molecules) ends before the window
  // would notice; it is waited for without handling any event.
  bool endedSoon = false;
  {
    std::unique_lock lock(mutex);
    endedSoon = ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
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
        std::lock_guard lock(mutex);
        if (done) break;
      }
      loop.exec();
    }
    running_ = false;
    DeliverHeldInput();
  }
  thread.join();
  if (busyCursor) QApplication::restoreOverrideCursor();
  if (error) std::rethrow_exception(error);
}

}  // namespace DravikApp
