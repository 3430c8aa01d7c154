// The window unit: the main window class TMainForm, which places its seven
// tabs (each a widget of its own) and forwards their buttons to its handlers,
// with the keyboard roles and the window operations a demonstration run needs.
#pragma once

#include <QEvent>
#include <QString>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <new>
#include <string>

#include "app/Controls.h"
#include "app/LiveViews.h"
#include "app/ModelWorkRunner.h"
#include "app/PlotSheet.h"
#include "app/RunNotices.h"
#include "app/ViewSheet.h"
#include "base/Controls.h"
#include "base/WindowRoles.h"
#include "record/RunRecording.h"
#include "run/RunController.h"

class QFileDialog;
class QImage;

namespace DravikApp {

class TGuideSheet;

/// The main window. All program code runs in its event handlers, on the one
/// user-interface thread; a run's loop lets the window's events through once
/// per cycle, so the other handlers may run nested inside a Start.
class TMainForm : public QWidget, public DravikBase::IWindowOps {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 1024;
  static constexpr int ClientHeight = 749;

  /// The window in the user's locale: numbers typed and shown with its
  /// decimal separator.
  explicit TMainForm(QWidget* parent = nullptr);
  /// The window with the given decimal separator for every number text, the
  /// opening and default texts included.
  explicit TMainForm(char decimalSeparator, QWidget* parent = nullptr);
  ~TMainForm() override;

  // What the window does towards its surroundings; tests replace these.
  /// Shows the message of an error that ended a button action (a modal
  /// critical message box).
  std::function<void(const QString& message)> ShowError;
  /// Runs the file-open dialog modally; the result is not looked at.
  std::function<void(QFileDialog& dialog)> ExecOpenDialog;
  /// Ends the process at once with the normal clean-up (std::exit). It must
  /// not return; a test leaves the run by throwing something that is not a
  /// std::exception, which no button action catches.
  std::function<void()> EndProgramHook;
  /// Shows a run's warning (a modal warning message box); the run goes on
  /// once it returns.
  std::function<void(const QString& message)> ShowWarningHook;
  /// Shows a warning before a run and asks whether to start it (a modal
  /// question with Russian buttons); true to start.
  std::function<bool(const QString& message)> ConfirmHook;
  /// Runs a save dialog (Qt's own, in the window's language) modally; what
  /// it accepted is read from it afterwards.
  std::function<void(QFileDialog& dialog)> ExecSaveDialog;
  /// The count a Start seeds the random generator with: a clock's by
  /// default. A test fixes it to repeat a run.
  std::function<std::uint64_t()> ClockCounterHook;

  // Handlers of the buttons, panels and pictures.
  void ViewStartButtonClick();
  void ViewPauseButtonClick();
  void ViewConstDefaultButtonClick();
  void ViewStartDefaultButtonClick();
  void ViewSystemDefaultButtonClick();
  void PlotOpenButtonClick();
  void PlotStartButtonClick();
  void PlotMainPanelClick();
  /// The recording's file: chosen through the save dialog, which switches
  /// the recording on when a file is accepted.
  void ViewRecordFileButtonClick();
  /// The recording switched on or off; on without a file asks for one.
  void ViewRecordToggled(bool on);
  /// The last record written, as a spreadsheet book (.xlsx) chosen through
  /// the save dialog.
  void ViewRecordExportButtonClick();
  /// The current frame of the demonstration, and the plotting tab's picture
  /// with its value labels, saved as PNG through the save dialog.
  void SaveFramePicture();
  void SavePlotPicture();

  /// Ends the program as a signal from outside asks (see TEndSignals), as
  /// closing the window during a run would, with the run ended as Stop ends
  /// it: its recording is named with the rows so far. A pass of the model in
  /// progress is asked to stop, and the run's loop then ends the run and the
  /// program; otherwise both end here. The exit status is 128 + signal.
  void EndBySignal(int signal);
  /// For an end of the process that passes by the window's handlers (Qt's
  /// platform plugin calls exit when the display's connection breaks): a
  /// recording in progress is named with the rows so far. For an exit-time
  /// hook; the window itself is not touched. When a recording was in
  /// progress the process ends here with status 1 (Qt's on a broken
  /// display), before the static objects the model's threads use go.
  void KeepRecordingAtExit() noexcept;

  /// The help tab shown at the guide's section with the given anchor (the
  /// heading as a link to it spells it, "time-step-policies-and-the-limiter").
  void ShowGuideSection(const QString& anchor);
  /// The help tab with the guide for a lesson.
  TGuideSheet* GuideSheet() const { return guideSheet_; }

  /// The recording of the runs (see TRunRecording).
  const DravikRecord::TRunRecording& Recording() const { return recording_; }
  /// Opens the live views beside the window (or raises them).
  void ViewViewsButtonClick();

  const DravikRun::TRunController& RunController() const { return run_; }
  /// The live views' window, hidden until opened.
  TLiveViews* LiveViews() const { return liveViews_; }
  /// The dialog's current file name: empty until a file is accepted.
  const QString& PlotFileName() const;

  // IPanelReads
  std::string EditText(DravikBase::TControl edit) override;
  int ItemIndex(DravikBase::TControl group) override;
  bool Checked(DravikBase::TControl checkBox) override;
  // IPicture
  DravikBase::TPixel ButtonFaceColor() override;
  void ShowFrame(const DravikBase::TPixel* pixels, int width, int height) override;
  void RepaintMainScreen() override;
  // IRunControls
  char DecimalSeparator() override;
  void SetPanelVisible(DravikBase::TControl panel, bool visible) override;
  void SetButtonKind(DravikBase::TControl button, DravikBase::TBitBtnKind kind) override;
  void SetButtonCaption(DravikBase::TControl button, const std::string& caption) override;
  void SetLabelCaption(DravikBase::TControl label, const std::string& caption) override;
  void ShowWarning(const std::string& message) override;
  bool Confirm(const std::string& message) override;
  void FocusField(DravikBase::TControl field) override;
  // IEventPump
  void ProcessMessages() override;
  void WaitMessages() override;
  bool Terminated() override;
  [[noreturn]] void EndProgram() override;
  // IClock
  long double Now() override;
  std::uint64_t ClockCounter() override;
  // work beside the window
  /// Runs the work on a thread of its own while this thread repaints and
  /// lets through only Stop, Pause and closing, holding other input until
  /// the work has ended; a busy cursor after half a second.
  void RunModelWork(const std::function<void()>& work) override;

  /// True while model work runs beside the window (see RunModelWork).
  bool ModelWorkRunning() const { return modelWork_.Running(); }
  /// How long model work runs before its progress is shown over the
  /// picture, and how often it is shown anew, in milliseconds.
  static constexpr int ProgressDelay = 500;
  static constexpr int ProgressInterval = 200;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window, built in steps: one function per tab and per group box.
  void CreateForm();
  void CreateViewSheet();
  void CreatePlotSheet();
  void SetTabOrder();
  void CacheControls();
  /// The context menus of the two pictures: each saves its picture.
  void CreatePictureMenus();

  /// Before a Start: the checkpoint and the recording as the strip beside
  /// the Start button sets them. False when the Start is not to happen (the
  /// user would not replace an existing file); throws when the file is
  /// refused.
  bool TakeRecordingSettings();
  /// A file name from the save dialog with the given title, filter and
  /// suffix; empty when it was cancelled.
  QString ChooseSaveFile(const QString& title, const QString& filter, const QString& suffix,
                         const QString& start);
  /// The image as a PNG file under name, which appears only whole; a target
  /// that is no regular file is refused.
  static void WritePng(const QImage& image, const QString& name);

  /// Runs a button action; an error that ends it is shown and forgotten.
  template <class F>
  void Guarded(F&& action);

  /// Enter and Esc: the default and cancel roles of the buttons.
  bool HandleDialogKey(const QKeyEvent* event);
  TBitBtn* DefaultButton() const;
  TBitBtn* CancelButton() const;

  QWidget* Control(DravikBase::TControl control) const;
  TBitBtn* Button(DravikBase::TControl control) const;

  DravikRun::TRunController run_{*this};
  std::array<QWidget*, DravikBase::ControlCount> controls_{};

  TPageControl* pageControl_ = nullptr;
  TViewSheet* viewSheet_ = nullptr;
  TPlotSheet* plotSheet_ = nullptr;
  TGuideSheet* guideSheet_ = nullptr;
  TLiveViews* liveViews_ = nullptr;

  /// Whether input addressed to the widget may act while model work runs:
  /// Stop and Pause, and whatever leaves the model alone (the tabs, the
  /// plotting tab, the memos, the picture's menu, the notes).
  bool ActsDuringModelWork(const QWidget* widget, const QEvent* event) const;
  /// The notes over the picture as the run now stands: why it waits, that
  /// it records.
  void ShowRunState();
  /// The progress of the model work in progress, once it has gone on for a
  /// while.
  void ShowWorkProgress(qint64 elapsedMs);

  /// The repaint of the window and of the live views that a running cycle's
  /// event pass asked for (its frame, indicators and views) is held back from that pass and done
  /// while the model computes the next cycle, on this thread beside the model's: the widgets keep
  /// what the cycle set, so the picture is the same, and the model does not wait for it. Anything
  /// else that follows the pass (a pause, a stop, the end of the run) has it done at once.
  void PaintHeldBack();
  /// True when the event is a repaint to hold back now (and notes it).
  bool HoldsPaint(QObject* watched, QEvent* event);
  /// The event-loop level whose repaint is held back; -1 for none.
  int holdPaintLevel_ = -1;
  /// A repaint of the main window, of the live views, held back.
  bool paintHeld_ = false;
  bool viewsPaintHeld_ = false;

  TRunNotices* notices_ = nullptr;
  TModelWorkRunner modelWork_{[this](const QWidget* widget, const QEvent* event) {
    return ActsDuringModelWork(widget, event);
  }};

  DravikRecord::TRunRecording recording_;
  /// The file the recording goes to, as the dialog gave it; and whether the
  /// user has agreed to its replacement since it last took a record.
  QString recordFile_;
  bool replaceAgreed_ = false;
  /// The file the last recording went to; empty before any.
  QString recordedFile_;
  /// The plotting tab's file whose look as a run record was last checked.
  std::string checkedPlotFile_;

  char decimalSeparator_ = '.';
  bool terminated_ = false;
  /// The status the program ends with: 128 + the signal that ended it.
  int endStatus_ = 0;
};

template <class F>
void TMainForm::Guarded(F&& action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    ShowError("Out of memory");
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

}  // namespace DravikApp
