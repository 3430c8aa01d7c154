// Notes over the demonstration's picture, each shown only while it has
// something to say, so that a run without them looks as it always did: how
// far a long set-up or cycle has come, the molecule count the shape took
// in place of the one asked, why the run paused, and that it is recorded.
#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace DravikApp {

class TRunNotices : public QObject {
  Q_OBJECT
 public:
  /// Labels over the picture `screen`, children of its panel, all hidden.
  explicit TRunNotices(QWidget* screen);

  /// The long work in progress: what it does and how far it has come.
  void ShowProgress(const QString& what, int percent);
  void HideProgress();
  bool ProgressShown() const;

  /// The note on the molecule count at the top of the picture; empty hides
  /// it. It goes by itself after a while, or at a click.
  void ShowCountNotice(const QString& text);
  /// Why the run waits, at the bottom of the picture; empty hides it.
  void ShowPauseReason(const QString& text);
  /// The sign of a recording in progress, with its file in the tooltip.
  void ShowRecording(bool on, const QString& file);
  bool RecordingShown() const { return recordingShown_; }

  /// Seconds the note on the count stays.
  static constexpr int CountNoticeSeconds = 30;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* progress_;
  QLabel* countNotice_;
  QLabel* pauseReason_;
  QLabel* recording_;
  /// Counts the notes on the count shown, so that the timer of an earlier
  /// one leaves a later one alone.
  int countNotices_ = 0;
  QString pauseText_;
  bool recordingShown_ = false;
};

}  // namespace DravikApp
