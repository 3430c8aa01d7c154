#include "run/RunController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "base/TextConvert.h"
#include "model/DravikCore.h"
#include "render/DisplaySettings.h"
#include "render/FrameDrawing.h"
#include "run/Indicators.h"
#include "run/TimeStepControl.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;
using DravikBase::FloatBarrier;
using DravikBase::RoundToInt32;
using DravikBase::TBitBtnKind;
using DravikBase::TControl;
using DravikBase::TextToInt;
using DravikBase::TextToReal;

namespace DravikRun {

using namespace DravikCore;

// Errors are never swallowed here: a conversion or floating-point error ends
// the action where it happens and reaches the window, which reports it. One
// in the intake or the set-up first takes the window back to the panels (see
// RefuseStart); one in a cycle leaves the run flags as they were (Running
// true), so the window keeps the running layout with the run's last frame
// and "Стоп" brings the panels back.

void TRunController::ViewStartButtonClick() {
  if (running_) {
    // Stop. A loop that is running sees the cleared flag at its next test;
    // a set-up or pass in progress sees the stop request within a row.
    if (modelWork_) RequestStop();
    window_.SetPanelVisible(TControl::ViewMainPanel, false);
    window_.SetPanelVisible(TControl::ViewStartPanel, true);
    running_ = false;
    preparing_ = false;
    window_.SetButtonKind(TControl::ViewStartButton, TBitBtnKind::bkYes);
    window_.SetButtonCaption(TControl::ViewStartButton, "Старт");
    paused_ = false;
    pauseReason_ = TPauseReason::None;
    window_.SetButtonKind(TControl::ViewPauseButton, TBitBtnKind::bkNo);
    window_.SetButtonCaption(TControl::ViewPauseButton, "Пауза");
    // Last, so that an observer's failure (a recording it could not finish)
    // is reported with the window already stopped. A pass in progress ends
    // the observed run once it has stopped and the cycle is undone.
    if (!modelWork_) EndObservedRun();
    return;
  }

  // Start. The layout and the buttons switch before any parameter is read,
  // so a failed intake leaves the window in the running layout.
  const std::uint64_t run = ++starts_;
  ClearStopRequest();
  window_.SetPanelVisible(TControl::ViewMainPanel, true);
  window_.SetPanelVisible(TControl::ViewStartPanel, false);
  running_ = true;
  startNotice_.clear();
  window_.SetButtonKind(TControl::ViewStartButton, TBitBtnKind::bkCancel);
  window_.SetButtonCaption(TControl::ViewStartButton, "Стоп");
  paused_ = false;
  pauseReason_ = TPauseReason::None;
  window_.SetButtonKind(TControl::ViewPauseButton, TBitBtnKind::bkNo);
  window_.SetButtonCaption(TControl::ViewPauseButton, "Пауза");
  TControl reading = TControl::ViewConstLEdit;
  try {
    DravikRun::ReadParameters(window_, window_.DecimalSeparator(), &reading);
  } catch (...) {
    RefuseStart(reading);
    throw;
  }
  try {
    SetUp();
  } catch (const EStopped&) {
    // The model is back as before this Start.
    EndStoppedRun();
    return;
  } catch (...) {
    // A block that cannot be placed is a matter of the count (the message
    // names the other fields that help); the model's own refusals are of a
    // spacing that is no length, or of memory the count would take.
    RefuseStart(!(ConstR0 > 0)  ? TControl::ViewConstR0Edit
                : !(ConstC > 0) ? TControl::ViewConstCEdit
                                : TControl::ViewConstNEdit);
    throw;
  }
  // The indicators written only now and then show nothing of the run before
  // until this run first computes them.
  ClearSparseIndicators(window_);
  // The new run has no molecule outside and no step behind it yet.
  CurrentOutside = 0;
  CurrentMaxShiftSquare = 0;
  watchdog_.Start();
  lastWarning_ = TWatchEvent::None;
  ShowOutside();
  observedRun_ = run;
  try {
    // An observer that cannot follow the run (a recording whose file cannot
    // be opened) fails the Start before its first cycle.
    for (IRunObserver* observer : observers_) observer->RunSetUp();
    MainLoop(run);
  } catch (...) {
    // An error ends the run where it happened; the window keeps the running
    // layout for the user to read, but nothing more of this run will come.
    if (observedRun_ == run) EndObservedRun();
    throw;
  }
  // A Stop that came while a pass was finishing has not ended it yet; a
  // Start nested in this loop's event pass follows a run of its own.
  if (observedRun_ == run) EndObservedRun();
}

void TRunController::RefuseStart(std::optional<TControl> field) {
  // Nothing of the run has begun: no loop is there for Pause to hold or
  // Stop to end, so the window goes back to the panels as Stop takes it,
  // and the user lands on the field to correct while the reason is shown.
  if (running_) ViewStartButtonClick();
  if (field) window_.FocusField(*field);
}

void TRunController::EndObservedRun() {
  if (observedRun_ == 0) return;
  observedRun_ = 0;
  // Every observer is told even when an earlier one fails; the first failure
  // is passed on.
  std::exception_ptr failure;
  for (IRunObserver* observer : observers_) {
    try {
      observer->RunEnded();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TRunController::EndProgram() {
  try {
    EndObservedRun();
  } catch (...) {
    // The window is gone: nobody is left to tell.
  }
  window_.EndProgram();
}

void TRunController::ModelWork(void (*routine)()) {
  modelWork_ = true;
  try {
    window_.RunModelWork(routine);
  } catch (...) {
    modelWork_ = false;
    throw;
  }
  modelWork_ = false;
}

void TRunController::EndStoppedRun() {
  // The request has done its work; the model's routines run again.
  ClearStopRequest();
  if (running_) ViewStartButtonClick();
  EndObservedRun();
  if (window_.Terminated()) EndProgram();
}

void TRunController::ViewPauseButtonClick() { SetPaused(!paused_, TPauseReason::Button); }

void TRunController::SetPaused(bool paused, TPauseReason reason) {
  // The reason first: the window reads it when the caption changes.
  pauseReason_ = paused ? reason : TPauseReason::None;
  if (!paused) {
    paused_ = false;
    window_.SetButtonKind(TControl::ViewPauseButton, TBitBtnKind::bkNo);
    window_.SetButtonCaption(TControl::ViewPauseButton, "Пауза");
  } else {
    paused_ = true;
    window_.SetButtonKind(TControl::ViewPauseButton, TBitBtnKind::bkRetry);
    window_.SetButtonCaption(TControl::ViewPauseButton, "Продолжить");
  }
}

void TRunController::PauseOnWarning(TWatchEvent event) {
  // The watchdog repeats a warning of one kind only after a thousand cycles,
  // so a run left going after its warning is not paused in every cycle.
  if (!paused_) SetPaused(true, TPauseReason::Warning);
  lastWarning_ = event;
  switch (event) {
    case TWatchEvent::Escape:
      window_.ShowWarning(EscapeWarning(CurrentCycles));
      break;
    case TWatchEvent::Runaway:
      window_.ShowWarning(
          RunawayWarning(CurrentCycles, watchdog_.ShiftLimit(), window_.DecimalSeparator()));
      break;
    case TWatchEvent::EnergyDrift:
      window_.ShowWarning(
          EnergyDriftWarning(CurrentCycles, watchdog_.EnergyLimit(), window_.DecimalSeparator()));
      break;
    case TWatchEvent::CollapsedStep:
      window_.ShowWarning(CollapsedStepWarning(CurrentCycles));
      break;
    case TWatchEvent::None:
      break;
  }
}

std::string GridTooFineMessage(long double cells) {
  const std::string count = cells < 1e15L ? std::to_string(static_cast<long long>(cells + 0.5L))
                                          : std::string("больше 10^15");
  return "Шаг подсчета поверхности слишком мал: сетка в " + count +
         " клеток по стороне сосуда, а допустимо не больше " + std::to_string(MaxSquareCount) +
         ". Увеличьте шаг подсчета поверхности.";
}

bool TRunController::ConfirmFirstStep() {
  if (!HeuristicStepBeyondBase()) return true;
  return window_.Confirm(
      FirstStepWarning(CurrentDeltaTime / StartDeltaTime, window_.DecimalSeparator()));
}

void TRunController::ShowOutside() {
  // Set only when the count changes: no label call in a sound run.
  if (CurrentOutside == shownOutside_) return;
  shownOutside_ = CurrentOutside;
  window_.SetLabelCaption(TControl::ViewCurrentOutsideLabel, OutsideCaption(shownOutside_));
}

namespace {

/// A positive real with `decimals` decimals, e.g. "0,2" or "11,3".
std::string WithDecimals(long double x, int decimals, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", decimals, x);
  std::string out(text);
  for (char& c : out)
    if (c == '.') c = separator;
  return out;
}

std::string OneDecimal(long double x, char separator) { return WithDecimals(x, 1, separator); }

/// A share or percentage as the user set it: "0,15", "0,2", "5", "7,5".
std::string Limit(long double x, char separator) {
  std::string out = WithDecimals(x, 2, separator);
  while (out.back() == '0') out.pop_back();
  if (out.back() == separator) out.pop_back();
  return out;
}

const char* const StepRemedy =
    "уменьшив шаг по времени или включив «Ограничить максимальный шаг базовым шагом»";

}  // namespace

std::string EscapeWarning(std::int32_t cycle) {
  return "Молекула покинула сосуд в цикле " + std::to_string(cycle) + ". Этого можно избежать, " +
         StepRemedy + ".";
}

std::string RunawayWarning(std::int32_t cycle, long double share, char separator) {
  return "В цикле " + std::to_string(cycle) + " молекула сместилась за один шаг больше чем на " +
         Limit(share, separator) +
         " r0: шаг по времени слишком велик для её скорости. Такие шаги разгоняют молекулы при "
         "сближении, и вскоре они начнут покидать сосуд. Этого можно избежать, " +
         StepRemedy + ".";
}

std::string EnergyDriftWarning(std::int32_t cycle, long double percent, char separator) {
  return "В цикле " + std::to_string(cycle) + " погрешность энергии превысила " +
         Limit(percent, separator) +
         " % средней кинетической энергии: полная энергия без подведённой ушла от начальной, "
         "шаг по времени слишком велик для скоростей молекул. Такие шаги разгоняют молекулы при "
         "сближении, и вскоре они начнут покидать сосуд. Этого можно избежать, " +
         StepRemedy + ".";
}

std::string CollapsedStepWarning(std::int32_t cycle) {
  return "В цикле " + std::to_string(cycle) +
         " шаг по времени стал меньше миллионной доли базового: время расчёта почти не идёт. "
         "Адаптивный шаг так сжимается, когда молекулы сошлись вплотную, эвристический — когда "
         "кинетическая энергия молекулы огромна, чаще всего после того, как расчёт пошёл "
         "вразнос. Выберите базовый шаг по времени или начните расчёт заново, " +
         StepRemedy + ".";
}

std::string FirstStepWarning(long double ratio, char separator) {
  return "Первый шаг по времени будет в " + OneDecimal(ratio, separator) +
         " раза длиннее базового: эвристический шаг делится на начальную кинетическую энергию "
         "молекулы, а она мала. С таким шагом сближающиеся молекулы получают лишнюю энергию, "
         "расчёт идёт вразнос, и в первые же циклы молекулы покидают сосуд. Чтобы этого "
         "избежать, включите «Ограничить максимальный шаг базовым шагом» или выберите базовый "
         "шаг по времени.";
}

std::string PauseCaption(TPauseReason reason, std::int32_t cycle) {
  switch (reason) {
    case TPauseReason::Checkpoint:
      return "Пауза на цикле " + std::to_string(cycle) +
             ", как задано в «Пауза на цикле»; «Продолжить» — дальше";
    case TPauseReason::Warning:
      return "Пауза в цикле " + std::to_string(cycle) +
             " из-за предупреждения; «Продолжить» — дальше, «Стоп» — закончить";
    case TPauseReason::Button:
    case TPauseReason::None:
      break;
  }
  return {};
}

std::string CountNotice(std::int32_t requested) {
  TLatticeBlock block;
  try {
    block = StartLatticeBlock();
  } catch (const DravikBase::EFloatError&) {
    ClearFloatFlags();
    return {};
  }
  ClearFloatFlags();
  if (block.Count == requested || block.Count <= 0) return {};
  const bool rectangle = block.LegColumns == 0;
  // The shape's side parameter and the counts of its neighbours.
  const std::int64_t side = rectangle ? block.Rows : block.LegColumns;
  const auto count = [rectangle](std::int64_t s) { return rectangle ? 2 * s * s : 10 * s * s; };
  std::string text =
      "Молекул " + std::to_string(block.Count) + ", а не " + std::to_string(requested) + ": ";
  text += rectangle
              ? "прямоугольник складывается только из 2·n² молекул (n рядов по 2n), здесь n = "
              : "буква П складывается только из 10·b² молекул (блок 4b × 4b без выреза), "
                "здесь b = ";
  text += std::to_string(side) + ", блок " + std::to_string(block.Columns) + " × " +
          std::to_string(block.Rows) + " узлов. Ближайшие возможные числа: ";
  if (side > 1) text += std::to_string(count(side - 1)) + ", ";
  text += std::to_string(count(side)) + " и " + std::to_string(count(side + 1)) + ".";
  return text;
}

TWorkProgress TRunController::WorkProgress() const {
  TWorkProgress progress;
  if (workPart_ == TWorkPart::None) return progress;
  const TPassProgress pass = PassProgress();
  const long double done = pass.Done;
  // The share of each pass in the whole, as they take time at tens of
  // thousands of molecules: a force pass about three parts, an energy pass
  // two (each pair's potential twice, without the force).
  long double share = 0;
  const char* what = "";
  if (preparing_) {
    // Set-up, then the first cycle: ten parts in all.
    const long double base = workPart_ == TWorkPart::SetUp ? 0 : 5;
    if (workPart_ == TWorkPart::SetUp) {
      switch (pass.Kind) {
        case TPassKind::Forces:
          what = "силы между молекулами";
          share = 3 * done;
          break;
        case TPassKind::Energies:
          what = "энергии и фазы молекул";
          share = 3 + 2 * done;
          break;
        default:
          what = "размещение молекул";
          break;
      }
    } else if (workPart_ == TWorkPart::Step) {
      what = "первый шаг: силы";
      share = 3 * done;
    } else {
      what = "первый шаг: энергии и фазы";
      share = 3 + 2 * done;
    }
    share = (base + share) / 10;
    progress.What = "Подготовка расчёта, " + std::to_string(preparingCount_) + " молекул: " + what;
  } else {
    if (workPart_ == TWorkPart::Step) {
      what = "силы";
      share = 3 * done;
    } else {
      what = "энергии и фазы";
      share = 3 + 2 * done;
    }
    share /= 5;
    progress.What = "Цикл " + std::to_string(CurrentCycles) + ": " + what;
  }
  // Between two passes the model says nothing: the share stays.
  shownPercent_ = std::max(shownPercent_, static_cast<int>(share * 100));
  progress.Percent = std::min(shownPercent_, 100);
  return progress;
}

std::string OutsideCaption(std::int32_t outside) {
  return outside == 0 ? std::string() : "Молекул вне сосуда: " + std::to_string(outside);
}

void TRunController::ReadParameters() {
  DravikRun::ReadParameters(window_, window_.DecimalSeparator());
}

void ReadLid(DravikBase::IPanelReads& panels, char separator, TControl* reading) {
  // The lid's fields are read only when it is ticked: without it they are
  // not part of the run, and a text left in them refuses nothing.
  StartLid = panels.Checked(TControl::ViewStartLidCheckBox) ? 1 : 0;
  if (StartLid == 0) return;
  if (reading != nullptr) *reading = TControl::ViewStartLidMassEdit;
  ConstLidMass = TextToReal(panels.EditText(TControl::ViewStartLidMassEdit), separator);
  if (!(ConstLidMass > 0)) {
    throw EStartRefused(
        "Масса крышки должна быть больше нуля: крышка без массы не может обмениваться импульсом "
        "с молекулами. Задайте положительную «Массу крышки».");
  }
  if (reading != nullptr) *reading = TControl::ViewStartLidPressureEdit;
  ConstLidPressure = TextToReal(panels.EditText(TControl::ViewStartLidPressureEdit), separator);
  if (!(ConstLidPressure >= 0) || std::isinf(ConstLidPressure)) {
    throw EStartRefused(
        "Давление на крышку не может быть отрицательным: крышку тянуло бы вверх, к упору. "
        "Задайте «Давление на крышку» не меньше нуля.");
  }
}

void ReadParameters(DravikBase::IPanelReads& panels, char separator, TControl* reading) {
  // Each line stores its value before the next one reads anything, so a bad
  // field leaves the fields before it new and itself and the rest old.
  const auto at = [&](TControl field) {
    if (reading != nullptr) *reading = field;
  };
  const auto real = [&](TControl edit) {
    at(edit);
    return TextToReal(panels.EditText(edit), separator);
  };

  ConstL = real(TControl::ViewConstLEdit);
  ConstR0 = real(TControl::ViewConstR0Edit);
  ConstQ = real(TControl::ViewConstQEdit);
  ConstU0 = real(TControl::ViewConstU0Edit);
  ConstM = real(TControl::ViewConstMEdit);
  ConstK = real(TControl::ViewConstKEdit);
  ConstC = real(TControl::ViewConstCEdit);
  at(TControl::ViewConstNEdit);
  ConstN = TextToInt(panels.EditText(TControl::ViewConstNEdit));
  // The grid's errors below are of its step.
  at(TControl::ViewConstQEdit);

  // Cells per side of the measured area. The division is checked on its own,
  // before the rounding, so that a zero grid step is reported as the
  // division by zero it is.
  ClearFloatFlags();
  const long double cells = ConstL / ConstQ;
  FloatBarrier(cells);
  CheckFloatFlags();
  // Every cycle clears and scans the whole grid on the window's thread: a
  // grid much finer than the picture's pixels would make each cycle take
  // seconds and the grid gigabytes. Refused before anything is allocated.
  if (cells > MaxSquareCount + 0.5L) throw EStartRefused(GridTooFineMessage(cells));
  SquareCount = RoundToInt32(cells);

  StartStepKindParam = real(TControl::ViewStartStepKindEdit);
  ValidateStepKindParam();
  StartDeltaTime = real(TControl::ViewStartDeltaTimeEdit);
  StartFullEk = real(TControl::ViewStartFullEkEdit);
  StartDeltaEk = real(TControl::ViewStartDeltaEkEdit);
  StartMaxEl = real(TControl::ViewStartMaxElEdit);
  ReadLid(panels, separator, reading);
  // Indices are copied as they are; the model reads them.
  StartFormKind = panels.ItemIndex(TControl::ViewStartFormKindGroup);
  StartStepKind = panels.ItemIndex(TControl::ViewStartStepKindGroup);
  // Of the display settings only the radius is converted.
  at(TControl::ViewSystemRdEdit);
  DravikRender::ReadDisplaySettings(panels);
}

void TRunController::SetUp() {
  // A block that cannot be placed would end the run in its first cycle or
  // fail without a word on what is wrong: it is refused, with the reason,
  // before anything of the model changes.
  if (std::string problem = BlockPlacementProblem(); !problem.empty()) {
    throw EStartRefused(problem);
  }
  if (std::string problem = LidPlacementProblem(); !problem.empty()) {
    throw EStartRefused(problem);
  }
  // The count the shape takes, said before the set-up, which at tens of
  // thousands of molecules takes a while.
  const std::int32_t requested = ConstN;
  startNotice_ = CountNotice(requested);
  try {
    preparingCount_ = StartLatticeBlock().Count;
  } catch (const DravikBase::EFloatError&) {
    preparingCount_ = requested;  // InitAtoms reports it
  }
  ClearFloatFlags();
  preparing_ = true;
  window_.RepaintMainScreen();
  SeedRandom(window_.ClockCounter());
  workPart_ = TWorkPart::SetUp;
  shownPercent_ = 0;
  try {
    ModelWork(&InitAtoms);
  } catch (...) {
    workPart_ = TWorkPart::None;
    preparing_ = false;
    throw;
  }
  workPart_ = TWorkPart::None;
  CurrentFullEl = 0;
  CurrentTime = 0;
  CurrentDeltaTime = 0;  // the first cycle integrates with a step of 0
  CurrentCycles = 1;
  CurrentCollisions = 0;
  CurrentError = 0;
  CurrentSysTime = 0;
  StartStamp = window_.Now();
}

void TRunController::MainLoop(std::uint64_t run) {
  // Running is the loop's condition. A Start handled inside this loop's event
  // pass begins a run of its own; once it returns, this loop ends at its
  // test. That holds also when the nested Start failed and left Running set:
  // the model then holds the new parameters, which this loop's molecules do
  // not match, and the window is in Start failed, where no loop runs.
  while (running_ && run == starts_) RunCycle();
}

bool TRunController::CycleWork(void (*routine)(), bool step) {
  workPart_ = step ? TWorkPart::Step : TWorkPart::Energies;
  if (!preparing_) shownPercent_ = 0;
  struct TPartEnd {
    TWorkPart& part;
    ~TPartEnd() { part = TWorkPart::None; }
  } partEnd{workPart_};
  try {
    ModelWork(routine);
  } catch (const EStopped&) {
    // The cycle is undone: the model is as the last complete cycle left it.
    if (step || stepTaken_) DiscardStep();
    CurrentDeltaTime = cycleDeltaTime_;
    CurrentTime = cycleTime_;
    EndStoppedRun();
    return false;
  }
  if (step) stepTaken_ = true;
  return true;
}

void TRunController::RunCycle() {
  // What the cycle's first steps change before its accounting, which may
  // stop at a stop request (see CycleWork).
  cycleDeltaTime_ = CurrentDeltaTime;
  cycleTime_ = CurrentTime;
  stepTaken_ = false;
  // One integration step with the step the previous cycle computed; the
  // scheme is read anew in every cycle.
  switch (window_.ItemIndex(TControl::ViewStartMethodKindGroup)) {
    case 0:
      if (!CycleWork(&StepVerlet, true)) return;
      break;
    case 1:
      if (!CycleWork(&StepRungeKutta, true)) return;
      break;
    case 2:
      if (!CycleWork(&StepEuler, true)) return;
      break;
    default:
      break;  // no scheme selected: no integration step
  }
  // The step for the next cycle, and the model time advanced by it.
  ComputeDeltaTime(window_);
  ClearFloatFlags();
  const long double time = CurrentTime + CurrentDeltaTime;
  FloatBarrier(time);
  CheckFloatFlags();
  CurrentTime = time;
  // Accounting on the state before the commit, then the commit, the walls
  // and the surface.
  if (!CycleWork(&CountEnergies, false)) return;
  // The run's first frame comes next: its preparation is over.
  preparing_ = false;
  // A window without a visible picture gets no frames: nothing to clear.
  const bool frames = window_.ShowsPicture();
  if (frames) DravikRender::ClearBackScreen(window_);
  CommitStep();
  CheckWalls();
  MeasureSurface();
  // Wall-clock seconds since the start, from date-time values in days.
  const long double now = window_.Now();
  ClearFloatFlags();
  const long double seconds = (now - StartStamp) * 86400;
  FloatBarrier(seconds);
  CheckFloatFlags();
  CurrentSysTime = seconds;
  // The frame and the indicators.
  if (frames) DravikRender::DrawFrame(window_, window_);
  ShowIndicators(window_);
  ShowOutside();
  // The first cycle moved nothing (its step is 0) but has computed the step
  // of the second, now shown in the indicators. A step far beyond the base
  // step wrecks the run within a few cycles, too soon for the watchdog to
  // warn: ask now, and a "no" ends the Start as Stop does.
  if (CurrentCycles == 1 && !ConfirmFirstStep()) {
    if (running_) ViewStartButtonClick();
    return;
  }
  // A molecule has left the vessel, or moved so far in one step that a
  // runaway has begun: pause once the frame and the indicators of the cycle
  // are shown, as a press of "Пауза" would, and say so. Continue goes on,
  // and the watchdog keeps watching.
  const TWatchEvent event = watchdog_.Check(CurrentCycles);
  if (event != TWatchEvent::None) PauseOnWarning(event);
  // A checkpoint the user set: the run pauses at the end of that cycle.
  if (CurrentCycles == pauseAtCycle_ && !paused_) SetPaused(true, TPauseReason::Checkpoint);
  // Only a cycle of a run still going counts: a Stop may have come while
  // its last pass was finishing.
  if (running_)
    for (IRunObserver* observer : observers_) observer->CycleDone();
  // One pass over the pending events; Stop, Pause and a nested Start run in
  // here. A closed window ends the program at once.
  window_.ProcessMessages();
  if (window_.Terminated()) EndProgram();
  // The pause wait. It sleeps until the next event instead of polling, so a
  // paused window is as responsive as a running one yet keeps no processor
  // busy.
  while (paused_) {
    window_.WaitMessages();
    if (window_.Terminated()) EndProgram();
  }
  // The cycle counter stops at 2^31 - 1 (after years of cycles) instead of
  // wrapping to a negative cycle number.
  if (CurrentCycles < std::numeric_limits<std::int32_t>::max()) ++CurrentCycles;
}

}  // namespace DravikRun
