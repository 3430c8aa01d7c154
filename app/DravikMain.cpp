#include "app/DravikMain.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <iterator>
#include <new>
#include <vector>

#include "app/Glyphs.h"
#include "app/InfoSheets.h"
#include "app/PresentationScale.h"
#include "base/LocaleSeparator.h"
#include "model/DravikCore.h"

namespace DravikApp {

using DravikBase::TBitBtnKind;
using DravikBase::TControl;

namespace {

/// On standard error, for whoever ended the program from a terminal.
void ReportRecording(const DravikRecord::TRecordingResult& result) {
  std::fprintf(stderr, "dravik: запись «%s» сохранена: строк %lld\n", result.Output.c_str(),
               static_cast<long long>(result.Rows));
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : TMainForm(DravikBase::LocaleDecimalSeparator(), parent) {}

TMainForm::TMainForm(char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  ShowError = [this](const QString& message) {
    QMessageBox::critical(this, windowTitle(), message);
  };
  ShowWarningHook = [this](const QString& message) {
    QMessageBox::warning(this, windowTitle(), message);
  };
  ConfirmHook = [this](const QString& message) {
    // The buttons are named here: Qt's own Yes and No stay English where its
    // Russian catalogue is not installed.
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::NoButton, this);
    box.setInformativeText("Начать расчёт?");
    QPushButton* start = box.addButton("Начать", QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton("Не начинать", QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == start;
  };
  ExecOpenDialog = [](QFileDialog& dialog) { dialog.exec(); };
  EndProgramHook = [this] { std::exit(endStatus_); };
  ExecSaveDialog = [](QFileDialog& dialog) { dialog.exec(); };
  ClockCounterHook = [] {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  };
  decimalSeparator_ = decimalSeparator;

  CreateForm();
  notices_ = new TRunNotices(viewSheet_->MainScreen());
  CacheControls();
  SetTabOrder();
  CreatePictureMenus();
  run_.AddObserver(recording_);
  recording_.OnRecorded = [this](const DravikRecord::TRecordingResult& result) {
    // Ended from outside: whoever sent the signal learns where the rows are.
    if (endStatus_ != 0) ReportRecording(result);
    // The next run over the same file asks again before it replaces it; the
    // plotting tab offers the file just written.
    replaceAgreed_ = false;
    plotSheet_->SetFileName(QFile::decodeName(result.Output.c_str()));
    recordedFile_ = QFile::decodeName(result.Output.c_str());
    viewSheet_->Recording().Export->setEnabled(true);
    // What took the name during the run was left alone; the user is told
    // where the record went instead (on standard error above, when the
    // program is ending).
    if (!result.AsAsked && endStatus_ == 0) {
      ShowError("На месте «" + QFile::decodeName(result.Asked.c_str()) +
                "» во время расчёта появился другой файл; он оставлен как есть, а запись "
                "сохранена в «" +
                QFile::decodeName(result.Output.c_str()) + "».");
    }
  };
  liveViews_ = new TLiveViews(decimalSeparator_, this);
  run_.AddObserver(*liveViews_);
  liveViews_->ShowError = [this](const QString& message) { ShowError(message); };
  // The views' "?" opens the guide at the section that explains them.
  connect(liveViews_, &TLiveViews::guideRequested, this, [this](const QString& anchor) {
    ShowGuideSection(anchor);
    raise();
    activateWindow();
  });
  // Ctrl+Q closes the program from any of its windows, as closing the main
  // window does (during a run, from the run's loop).
  auto* quit = new QAction(this);
  quit->setObjectName("QuitAction");
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);
  // Enter and Esc reach the focused control first; the filter sees them before
  // it so that the default and cancel roles work as in a dialog.
  qApp->installEventFilter(this);
}

TMainForm::~TMainForm() { qApp->removeEventFilter(this); }

// --- The form --------------------------------------------------------------

void TMainForm::CreateForm() {
  setObjectName("MainForm");
  setWindowTitle("Dravik");
  setWindowIcon(WindowIcon());

  QFont font("Liberation Sans");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  setFont(font);

  // The window and its panels have the colour of button faces.
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);

  setFixedSize(ClientWidth, ClientHeight);
  move(-4, -4);

  pageControl_ = new TPageControl(this);
  pageControl_->setObjectName("PageControl");
  pageControl_->setGeometry(0, 0, 1018, 744);

  CreateViewSheet();
  CreatePlotSheet();
  // The page control owns every sheet; the window keeps only the two it
  // forwards handlers to.
  new TEmptySheet(pageControl_, "TestSheet", " Тест ", "TestStartPanel");
  new TEmptySheet(pageControl_, "OptionsSheet", " Настройки ", "OptionsStartPanel");
  guideSheet_ = new TGuideSheet(pageControl_, GuideFile());
  new TVersionSheet(pageControl_);
  new TAboutSheet(pageControl_);
  pageControl_->SetActivePageIndex(0);
  AddScaleButton(pageControl_, AppliedScale());
}

void TMainForm::CacheControls() {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto control = static_cast<TControl>(i);
    const auto name = DravikBase::ControlName(control);
    controls_[i] = findChild<QWidget*>(QString::fromLatin1(name.data(), name.size()));
    Q_ASSERT_X(controls_[i] != nullptr, "TMainForm", "a control of the run is missing");
  }
}

QWidget* TMainForm::Control(TControl control) const {
  return controls_[static_cast<std::size_t>(control)];
}

TBitBtn* TMainForm::Button(TControl control) const {
  return static_cast<TBitBtn*>(Control(control));
}

void TMainForm::SetTabOrder() {
  // The keyboard focus order: the Start button, the Pause button, then each
  // group box's controls in their own order; a radio group takes the focus
  // at its items.
  static const char* const order[] = {
      "ViewStartButton", "ViewPauseButton",
      // ViewStartGroupBox
      "ViewStartFullEkEdit", "ViewStartDeltaEkEdit", "ViewStartMaxElEdit", "ViewStartDeltaTimeEdit",
      "ViewStartFormKindGroup", "ViewStartStepKindGroup", "ViewStartDeltaTimeCheckBox",
      "ViewStartMethodKindGroup", "ViewStartDefaultButton", "ViewStartStepKindEdit",
      // ViewConstGroupBox
      "ViewConstLEdit", "ViewConstMEdit", "ViewConstU0Edit", "ViewConstR0Edit", "ViewConstKEdit",
      "ViewConstNEdit", "ViewConstDefaultButton", "ViewConstQEdit", "ViewConstCEdit",
      "ViewStartLidCheckBox", "ViewStartLidMassEdit", "ViewStartLidPressureEdit",
      // ViewSystemGroupBox
      "ViewSystemRdEdit", "ViewSystemBackColorEdit", "ViewSystemPhase1ColorEdit",
      "ViewSystemPhase2ColorEdit", "ViewSystemDefaultButton", "ViewSystemSquareColorEdit",
      "ViewStartSquareCheckBox", "ViewStartCenterCheckBox",
      // the recording beside the Start button
      "ViewRecordCheckBox", "ViewRecordFileButton", "ViewRecordEveryEdit", "ViewPauseAtCheckBox",
      "ViewPauseAtEdit",
      // plotting tab
      "PlotStartButton", "PlotOpenButton", "PlotOYComboBox", "PlotMinYRadioGroup",
      "PlotMaxYRadioGroup", "PlotOXComboBox", "PlotMinXRadioGroup", "PlotMaxXRadioGroup",
      // memos
      "VersionMemo", "AboutMemo"};
  QWidget* previous = nullptr;
  for (const char* name : order) {
    auto* control = findChild<QWidget*>(name);
    Q_ASSERT(control != nullptr);
    std::vector<QWidget*> stops{control};
    if (auto* group = qobject_cast<TRadioGroup*>(control)) {
      stops.clear();
      for (int i = 0; i < group->Count(); ++i) stops.push_back(group->Item(i));
    }
    for (QWidget* stop : stops) {
      if (previous != nullptr) setTabOrder(previous, stop);
      previous = stop;
    }
  }
}

// --- Keyboard roles --------------------------------------------------------

bool TMainForm::HoldsPaint(QObject* watched, QEvent* event) {
  // The main window's and the live views' repaints; only at the pass's own
  // level: a dialog opened inside it repaints as usual.
  if (event->type() != QEvent::UpdateRequest || holdPaintLevel_ < 0 ||
      QThread::currentThread()->loopLevel() != holdPaintLevel_)
    return false;
  if (watched == this) {
    paintHeld_ = true;
    return true;
  }
  if (watched == liveViews_) {
    viewsPaintHeld_ = true;
    return true;
  }
  return false;
}

bool TMainForm::event(QEvent* event) {
  if (HoldsPaint(this, event)) return true;
  return QWidget::event(event);
}

void TMainForm::PaintHeldBack() {
  if (paintHeld_) {
    paintHeld_ = false;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
  }
  if (viewsPaintHeld_) {
    viewsPaintHeld_ = false;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(liveViews_, &request);
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == liveViews_ && HoldsPaint(watched, event)) return true;
  // Input that may not act during model work is held before anything else
  // sees it.
  if (modelWork_.HoldsInput(watched, event)) return true;
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    if (HandleDialogKey(static_cast<QKeyEvent*>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TMainForm::HandleDialogKey(const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const int key = event->key();

  // Ctrl+Tab and Ctrl+Shift+Tab switch the tabs, as in any tab control.
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier)) {
    const int step = (key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier)) ? -1 : 1;
    const int count = pageControl_->PageCount();
    pageControl_->SetActivePageIndex((pageControl_->ActivePageIndex() + step + count) % count);
    return true;
  }

  if (modifiers != Qt::NoModifier || event->isAutoRepeat()) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // A focused button answers Enter itself; otherwise the default button.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
        focused != nullptr && focused->isVisible() && focused->isEnabled()) {
      focused->click();
      return true;
    }
    if (auto* button = DefaultButton()) {
      button->click();
      return true;
    }
    return false;
  }
  if (key == Qt::Key_Escape) {
    if (auto* button = CancelButton()) {
      button->click();
      return true;
    }
  }
  return false;
}

TBitBtn* TMainForm::DefaultButton() const {
  // Only a button on the shown tab and panel is visible: each tab has at most
  // one default button there.
  for (auto* button :
       {viewSheet_->StartButton(), plotSheet_->StartButton(), viewSheet_->PauseButton()}) {
    if (button->IsDefault() && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

TBitBtn* TMainForm::CancelButton() const {
  // During a run both "Пауза" (bkNo) and "Стоп" (bkCancel) are cancel
  // buttons. Esc pauses: the gentler of the two, and the role the window gave
  // the Pause button from the start. While paused only "Стоп" keeps the role.
  for (auto* button :
       {viewSheet_->PauseButton(), viewSheet_->StartButton(), plotSheet_->StartButton()}) {
    if (button->IsCancel() && button->isVisible() && button->isEnabled()) return button;
  }
  return nullptr;
}

// --- Closing ---------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event) {
  // The window only hides: a run's loop may still be on the stack below this
  // event and must find every control alive when it asks Terminated(). A
  // pass in progress is asked to stop, and the run's loop then ends the
  // program.
  terminated_ = true;
  if (modelWork_.Running()) DravikCore::RequestStop();
  event->accept();
}

// --- Ending from outside ---------------------------------------------------

void TMainForm::EndBySignal(int signal) {
  endStatus_ = 128 + signal;
  terminated_ = true;
  if (modelWork_.Running()) {
    // The pass stops within a row; its cycle is undone and the run's loop
    // ends the run and the program, as after closing the window.
    DravikCore::RequestStop();
    return;
  }
  if (run_.Running()) {
    try {
      run_.ViewStartButtonClick();  // Stop: the recording takes its name
    } catch (const std::exception& error) {
      std::fprintf(stderr, "dravik: %s\n", error.what());
    }
  }
  EndProgram();
}

void TMainForm::KeepRecordingAtExit() noexcept {
  if (!recording_.Recording()) return;
  // Only the file: the window is not told, it is going with the process.
  recording_.OnRecorded = ReportRecording;
  try {
    recording_.RunEnded();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dravik: %s\n", error.what());
  } catch (...) {
  }
  // The run was going: the model's pair workers (and a pass beside the
  // window) may still be at work, and the static objects they use would be
  // destroyed under them. The file is named; the process ends here, with
  // the status Qt ends it with on a broken display.
  std::fflush(stderr);
  ::_exit(1);
}

// --- Model work beside the window ------------------------------------------

bool TMainForm::ActsDuringModelWork(const QWidget* widget, const QEvent* event) const {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // Stop only requests a stop of the model, Pause only sets the flag the
      // loop reads at the end of the cycle: both may act in the middle of a
      // pass.
      if (run_.Running() &&
          (widget == viewSheet_->StartButton() || widget == viewSheet_->PauseButton()))
        return true;
      break;
    default:
      break;
  }
  // The rest of the main window and its menus and dialogs leave the model
  // alone: the tabs, the plotting tab (which shares nothing with the run),
  // the memos, the scale, the picture's menu (the frame already shown), the
  // notes. The live views measure the model when opened or changed, the
  // parameter panels are read at a Start, and the demonstration tab's other
  // buttons start or change the run: they wait for the pass to end.
  if (!run_.Running()) return false;
  if (widget == viewSheet_->ViewsButton()) return false;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == liveViews_) return false;
    if (w == Control(TControl::ViewStartPanel)) return false;
  }
  const QWidget* top = widget->window();
  // A popup or dialog belongs to the window that opened it.
  while (top != this && top->parentWidget() != nullptr) top = top->parentWidget()->window();
  return top == this;
}

void TMainForm::RunModelWork(const std::function<void()>& work) {
  // Long work shows what it does and how far it has come over the picture,
  // which meanwhile still holds the previous frame.
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer progress;
  progress.setInterval(ProgressInterval);
  connect(&progress, &QTimer::timeout, this,
          [this, &elapsed] { ShowWorkProgress(elapsed.elapsed()); });
  progress.start();
  struct TEnd {
    TMainForm& form;
    ~TEnd() {
      // The set-up and the first cycle are one preparation: its note stays
      // up to the first frame.
      if (!form.run_.Preparing()) form.notices_->HideProgress();
    }
  } end{*this};
  // The previous cycle's repaint is done while the model works.
  modelWork_.Run(work, [this] { PaintHeldBack(); });
}

void TMainForm::ShowWorkProgress(qint64 elapsedMs) {
  if (elapsedMs < ProgressDelay && !notices_->ProgressShown()) return;
  const DravikRun::TWorkProgress progress = run_.WorkProgress();
  if (progress.What.empty()) return;
  notices_->ShowProgress(QString::fromStdString(progress.What), progress.Percent);
}

void TMainForm::ShowRunState() {
  notices_->ShowPauseReason(QString::fromStdString(
      DravikRun::PauseCaption(run_.PauseReason(), DravikCore::CurrentCycles)));
  const bool recording = run_.Running() && recording_.Recording();
  if (recording != notices_->RecordingShown())
    notices_->ShowRecording(recording, QFile::decodeName(recording_.Settings().Output.c_str()));
}

// --- Window operations of a run --------------------------------------------

std::string TMainForm::EditText(TControl edit) {
  return static_cast<QLineEdit*>(Control(edit))->text().toStdString();
}

int TMainForm::ItemIndex(TControl group) {
  QWidget* control = Control(group);
  if (auto* radio = qobject_cast<TRadioGroup*>(control)) return radio->ItemIndex();
  return static_cast<TDropDownBox*>(control)->ItemIndex();
}

bool TMainForm::Checked(TControl checkBox) {
  return static_cast<QCheckBox*>(Control(checkBox))->isChecked();
}

void TMainForm::SetPanelVisible(TControl panel, bool visible) {
  Control(panel)->setVisible(visible);
}

void TMainForm::SetButtonKind(TControl button, TBitBtnKind kind) { Button(button)->SetKind(kind); }

void TMainForm::SetButtonCaption(TControl button, const std::string& caption) {
  Button(button)->setText(QString::fromStdString(caption));
  // The captions change as the run starts, stops, pauses or goes on.
  if (!run_.Running()) {
    notices_->HideProgress();
    notices_->ShowCountNotice(QString());
  }
  ShowRunState();
}

void TMainForm::SetLabelCaption(TControl label, const std::string& caption) {
  SetValueCaption(static_cast<QLabel*>(Control(label)), QString::fromStdString(caption));
}

void TMainForm::ShowWarning(const std::string& message) {
  ShowWarningHook(QString::fromStdString(message));
}

bool TMainForm::Confirm(const std::string& message) {
  return ConfirmHook(QString::fromStdString(message));
}

void TMainForm::FocusField(TControl field) {
  // The field is on the panels the refusal has just shown again. Focus left
  // to the error box comes back here when it closes, the text still marked.
  auto* edit = qobject_cast<QLineEdit*>(Control(field));
  if (edit == nullptr) return;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

void TMainForm::RepaintMainScreen() {
  // The set-up begins: the count the shape takes is known.
  notices_->ShowCountNotice(QString::fromStdString(run_.StartNotice()));
  viewSheet_->MainScreen()->repaint();
}

void TMainForm::ProcessMessages() {
  // A running cycle's pass: its repaint waits for the next cycle's model
  // work (see PaintHeldBack).
  const int outer = holdPaintLevel_;
  if (run_.Running() && !run_.Paused()) holdPaintLevel_ = QThread::currentThread()->loopLevel();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  holdPaintLevel_ = outer;
  // No model work comes next: the run is waiting, ended or ending.
  if (!run_.Running() || run_.Paused() || terminated_) PaintHeldBack();
}

void TMainForm::WaitMessages() {
  PaintHeldBack();
  // Blocks in the event dispatcher until something arrives (input, a timer,
  // a posted event, the window being closed), then handles what is pending.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool TMainForm::Terminated() { return terminated_; }

void TMainForm::EndProgram() {
  EndProgramHook();
  // A hook must not return; ending here is the loudest way to say so.
  std::abort();
}

long double TMainForm::Now() {
  // Days since 30 December 1899 plus the fraction of the day, local time.
  // The C library's local time, not QDateTime's: Qt reloads the time zone
  // (a look at its file) on every call, and a run asks once a cycle.
  static const QDate epoch(1899, 12, 30);
  timespec clock{};
  ::clock_gettime(CLOCK_REALTIME, &clock);
  const std::time_t seconds = clock.tv_sec;
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) {
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<long double>(epoch.daysTo(now.date())) +
           static_cast<long double>(now.time().msecsSinceStartOfDay()) / 86400000.0L;
  }
  const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const long long msecs =
      ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + clock.tv_nsec / 1000000;
  return static_cast<long double>(epoch.daysTo(date)) +
         static_cast<long double>(msecs) / 86400000.0L;
}

std::uint64_t TMainForm::ClockCounter() { return ClockCounterHook(); }

char TMainForm::DecimalSeparator() { return decimalSeparator_; }

DravikBase::TPixel TMainForm::ButtonFaceColor() {
  return palette().color(QPalette::Button).rgb() | 0xFF000000u;
}

void TMainForm::ShowFrame(const DravikBase::TPixel* pixels, int width, int height) {
  viewSheet_->MainScreen()->SetPixels(pixels, width, height);
  notices_->HideProgress();
  ShowRunState();
}

}  // namespace DravikApp
