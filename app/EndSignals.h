// The signals that end the program from outside (SIGTERM, SIGHUP, SIGINT)
// handled on the user-interface thread, so that a run being recorded ends
// as Stop ends it and keeps its rows before the program ends.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace DravikApp {

/// While it lives, SIGTERM, SIGHUP and SIGINT are caught: the handler only
/// writes the signal's number to a socket pair, and a socket notifier hands
/// it to `ended` on the thread that created this object, in its next event
/// pass (a run's own pass, its model work's loop or a dialog's loop alike).
/// A second signal before the program has ended ends it at once with status
/// 128 + signal: what has no name yet is gone with the process.
class TEndSignals : public QObject {
  Q_OBJECT
 public:
  explicit TEndSignals(std::function<void(int signal)> ended, QObject* parent = nullptr);
  /// The default actions come back.
  ~TEndSignals() override;
  TEndSignals(const TEndSignals&) = delete;
  TEndSignals& operator=(const TEndSignals&) = delete;

 private:
  void Received();

  std::function<void(int signal)> ended_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace DravikApp
