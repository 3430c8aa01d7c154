/*
 * Lays four labels over a picture widget and switches each on and off with its text. The
 * constructor builds them hidden as children of the picture's panel, so they are siblings of the
 * picture, and the show methods raise them to keep them on top. Positions are computed once from
 * the picture's geometry, so its parent and its final place must be set before this object is
 * built.
 */
#include "app/RunNotices.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace DravikApp {

namespace {

QLabel* AddNote(QWidget* parent, const char* name, const QString& style) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setStyleSheet(style);
  label->setWordWrap(true);
  label->hide();
  return label;
}

const QString NoteStyle =
    "background: #ffffe6; color: black; border: 1px solid #808080; padding: 4px 8px;";

}  // namespace

TRunNotices::TRunNotices(QWidget* screen) : QObject(screen) {
  QWidget* panel = screen->parentWidget();
  const QRect picture = screen->geometry();
  progress_ = AddNote(panel, "ViewWorkProgressLabel",
                      "background: #f4f4f4; color: black; border: 1px solid #606060; "
                      "padding: 8px; font-size: 14px;");
  progress_->setAlignment(Qt::AlignCenter);
  progress_->setGeometry(picture.center().x() - 240, picture.center().y() - 40, 480, 80);
  progress_->setAttribute(Qt::WA_TransparentForMouseEvents);

  countNotice_ = AddNote(panel, "ViewCountNoticeLabel", NoteStyle);
  countNotice_->setGeometry(picture.left() + 8, picture.top() + 8, picture.width() - 16, 48);
  countNotice_->setToolTip("Щелчок убирает эту надпись");
  // QLabel has no click signal, so clicks on the note are caught in eventFilter.
  countNotice_->installEventFilter(this);

  pauseReason_ = AddNote(panel, "ViewPauseReasonLabel", NoteStyle);
  pauseReason_->setGeometry(picture.left() + 8, picture.bottom() - 8 - 26, picture.width() - 120,
                            26);
  pauseReason_->setAttribute(Qt::WA_TransparentForMouseEvents);

  recording_ = AddNote(panel, "ViewRecordingSignLabel",
                       "background: #ffffe6; color: #c00000; border: 1px solid #c00000; "
                       "padding: 2px 6px; font-weight: bold;");
  recording_->setText("● Запись");
  recording_->setWordWrap(false);
  // The size must be settled before the move, which places the sign by its right and bottom edges.
  recording_->adjustSize();
  recording_->move(picture.right() - 8 - recording_->width(),
                   picture.bottom() - 8 - recording_->height());
}

void TRunNotices::ShowProgress(const QString& what, int percent) {
  progress_->setText(what + "\n" + QString::number(percent) + " %");
  if (!progress_->isVisible()) {
    progress_->show();
    progress_->raise();
  }
}

void TRunNotices::HideProgress() { progress_->hide(); }

bool TRunNotices::ProgressShown() const { return progress_->isVisible(); }

void TRunNotices::ShowCountNotice(const QString& text) {
  // An empty text counts too, which makes a pending timer stale. With notes at 0 s and 20 s, the
  // first timer fires at 30 s, finds 1 against 2 and does nothing; the second hides its note at 50
  // s.
  const int shown = ++countNotices_;
  if (text.isEmpty()) {
    countNotice_->hide();
    return;
  }
  countNotice_->setText(text);
  // The width stays as placed; the height follows the wrapped text.
  countNotice_->setFixedHeight(countNotice_->heightForWidth(countNotice_->width()));
  countNotice_->show();
  countNotice_->raise();
  QTimer::singleShot(CountNoticeSeconds * 1000, countNotice_, [this, shown] {
    if (shown == countNotices_) countNotice_->hide();
  });
}

void TRunNotices::ShowPauseReason(const QString& text) {
  // Asked at every frame: only a change is shown.
  if (text == pauseText_) return;
  // Stored before the return for an empty text, so that the same reason shows again after it was
  // cleared.
  pauseText_ = text;
  if (text.isEmpty()) {
    pauseReason_->hide();
    return;
  }
  pauseReason_->setText(text);
  pauseReason_->show();
  pauseReason_->raise();
}

void TRunNotices::ShowRecording(bool on, const QString& file) {
  recordingShown_ = on;
  recording_->setToolTip(on ? "Расчёт записывается в «" + file + "»" : QString());
  recording_->setVisible(on);
  if (on) recording_->raise();
}

bool TRunNotices::eventFilter(QObject* watched, QEvent* event) {
  if (watched == countNotice_ && event->type() == QEvent::MouseButtonRelease) {
    countNotice_->hide();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace DravikApp
