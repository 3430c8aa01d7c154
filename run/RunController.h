// The run controller of the demonstration tab: the Start/Stop and
// Pause/Continue actions, the parameter intake, the set-up and the main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/WindowRoles.h"
#include "run/RunObserver.h"
#include "run/Watchdog.h"

namespace DravikRun {

/// A Start that the parameters make impossible, refused before the model
/// changes, for a reason the user can remedy in the panels (a grid too fine,
/// a block of molecules that cannot be placed); what() says why and what to
/// change. The window shows it as it shows a bad field.
class EStartRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The most cells per side of the surface grid that a Start accepts: each
/// cycle visits every cell, and 4096 a side (16.8 million cells, a cell
/// under a sixth of a pixel of the picture) still costs less than a cycle's
/// pair forces at the default thousand molecules.
inline constexpr std::int32_t MaxSquareCount = 4096;

/// The refusal of a grid step that gives `cells` cells per side.
std::string GridTooFineMessage(long double cells);

/// The warning of a run in whose cycle `cycle` a molecule has left the
/// vessel: where, and how to avoid it.
std::string EscapeWarning(std::int32_t cycle);

/// The warning of a run in whose cycle `cycle` a molecule moved more than
/// `share` of r0 in one step (the share written with `separator`).
std::string RunawayWarning(std::int32_t cycle, long double share, char separator);

/// The warning of a run in whose cycle `cycle` the energy error against the
/// mean kinetic energy passed `percent` (written with `separator`).
std::string EnergyDriftWarning(std::int32_t cycle, long double percent, char separator);

/// The warning of a run whose step, computed in cycle `cycle` for the next,
/// has collapsed below a millionth of the base step.
std::string CollapsedStepWarning(std::int32_t cycle);

/// The warning of a Start whose first step (of non-zero length) will be
/// `ratio` times the base step (the ratio written with `separator`): what will happen and how to
/// avoid it.
std::string FirstStepWarning(long double ratio, char separator);

/// The caption of the label that counts the molecules outside the vessel:
/// empty for none.
std::string OutsideCaption(std::int32_t outside);

/// Why a run waits at the end of a cycle.
enum class TPauseReason { None, Button, Checkpoint, Warning };

/// The note on a paused run: empty for a pause by the button, whose press
/// the user remembers.
std::string PauseCaption(TPauseReason reason, std::int32_t cycle);

/// The note on a Start whose shape holds `count` molecules for the
/// `requested` ones asked for (the block of the parameters now stored):
/// which count the shape takes, why, and the nearest ones it allows. Empty
/// when the two are equal.
std::string CountNotice(std::int32_t requested);

/// What a long set-up or cycle is doing, for the window while it waits:
/// its text ("Подготовка расчёта: силы между молекулами") and how far the
/// whole has come, in percent.
struct TWorkProgress {
  std::string What;
  int Percent = 0;
};

/// The parameter intake of a Start, in its fixed order: the panels' texts,
/// numbers with the given decimal separator, and indices into the model's
/// parameters, then the display settings. Each field is stored before the
/// next is read. Throws the conversion error of the first bad field. With
/// `reading`, the field being taken in is kept there as the intake goes, so
/// that after an error it names the field at fault.
void ReadParameters(DravikBase::IPanelReads& panels, char separator,
                    DravikBase::TControl* reading = nullptr);

/// The lid's part of the intake: whether it is ticked, and then its mass
/// (positive) and its pressure (not negative), refused with EStartRefused
/// otherwise. Called by ReadParameters.
void ReadLid(DravikBase::IPanelReads& panels, char separator, DravikBase::TControl* reading);

class TRunController {
 public:
  explicit TRunController(DravikBase::IWindowOps& window) : window_(window) {}

  /// Start/Stop toggle. A Start returns only when its run has been stopped,
  /// has failed (the error propagates to the caller; EStartRefused for a
  /// block that cannot be placed) or the program ended. A Start refused in
  /// its intake or set-up leaves no run: the window is back at the panels,
  /// with the field at fault focused, before the error propagates.
  void ViewStartButtonClick();
  /// Pause/Continue toggle; returns at once.
  void ViewPauseButtonClick();

  /// A run has been started and not stopped: the condition of the main loop.
  bool Running() const { return running_; }
  /// The loop waits at the end of the current cycle until this is cleared.
  bool Paused() const { return paused_; }

  /// The parameter intake of a Start, over the window's panels with its
  /// locale's separator (see the free ReadParameters).
  void ReadParameters();

  /// The watchdog of the runs: its threshold may be set between runs.
  TWatchdog& Watchdog() { return watchdog_; }
  /// What the latest warning of the run was about (None before any); a
  /// paused run's is that of the cycle it paused in when it paused itself.
  TWatchEvent LastWarning() const { return lastWarning_; }

  /// Adds an observer of the runs (see IRunObserver); it must outlive the
  /// controller's runs. Observers are told in the order they were added.
  void AddObserver(IRunObserver& observer) { observers_.push_back(&observer); }

  /// Why the run waits (None while it does not).
  TPauseReason PauseReason() const { return paused_ ? pauseReason_ : TPauseReason::None; }
  /// The note on the molecule count of the latest Start (see CountNotice):
  /// set before its set-up begins, empty when the shape took the count as
  /// asked.
  const std::string& StartNotice() const { return startNotice_; }
  /// While model work runs beside the window: what it is doing and how far
  /// it has come. The set-up and the first cycle count as one preparation,
  /// up to the first frame; a later cycle counts on its own. Reads only
  /// what the model publishes for any thread.
  TWorkProgress WorkProgress() const;
  /// Between the Start and the first frame of its run.
  bool Preparing() const { return workPart_ != TWorkPart::None && preparing_; }

  /// The cycle at whose end every run pauses by itself, as a press of
  /// "Пауза" would; 0 for none. Read at each cycle's end.
  void SetPauseAtCycle(std::int32_t cycle) { pauseAtCycle_ = cycle; }
  std::int32_t PauseAtCycle() const { return pauseAtCycle_; }

 private:
  void SetUp();
  /// Pauses or continues, and says why.
  void SetPaused(bool paused, TPauseReason reason);
  /// After a Start refused in its intake or set-up: back at the panels as
  /// Stop leaves them, the field at fault (if one is) focused.
  void RefuseStart(std::optional<DravikBase::TControl> field);
  void MainLoop(std::uint64_t run);
  void RunCycle();
  /// Pauses the run and warns of event, in the cycle in which it happened.
  void PauseOnWarning(TWatchEvent event);
  /// In the first cycle: warns of a step far beyond the base step for the
  /// next one and asks whether to go on. False when the user declined.
  bool ConfirmFirstStep();
  /// Keeps the label of the molecules outside the vessel up to date.
  void ShowOutside();
  /// Runs a long model routine of the cycle (step says whether it is the
  /// integration step) through the window. Returns false when it stopped at
  /// a stop request: the cycle is then undone and the run ended.
  bool CycleWork(void (*routine)(), bool step);
  /// Runs a long model routine through the window; Stop meanwhile requests
  /// a stop of the model.
  void ModelWork(void (*routine)());
  /// After a set-up or cycle stopped at a stop request: ends the run as
  /// Stop does, if it is still running, and the program, if the window was
  /// closed meanwhile.
  void EndStoppedRun();
  /// Tells the observers that the run they follow has ended, once.
  void EndObservedRun();
  /// Ends the program once the window has been closed; the run ends first.
  void EndProgram();

  DravikBase::IWindowOps& window_;
  bool running_ = false;
  bool paused_ = false;
  /// Starts so far; a loop runs only while its own Start is the latest.
  std::uint64_t starts_ = 0;
  /// The cycle in progress: its step and time at its start, and whether its
  /// integration step has been taken.
  long double cycleDeltaTime_ = 0;
  long double cycleTime_ = 0;
  bool stepTaken_ = false;
  /// A long model routine is running (see ModelWork).
  bool modelWork_ = false;
  TWatchdog watchdog_;
  TWatchEvent lastWarning_ = TWatchEvent::None;
  /// The count the outside label shows; 0 when it is empty.
  std::int32_t shownOutside_ = 0;
  std::vector<IRunObserver*> observers_;
  /// The run the observers follow (its Start's number): set up and not yet
  /// ended; 0 for none.
  std::uint64_t observedRun_ = 0;
  std::int32_t pauseAtCycle_ = 0;
  TPauseReason pauseReason_ = TPauseReason::None;
  std::string startNotice_;
  /// The model work in progress, for WorkProgress.
  enum class TWorkPart { None, SetUp, Step, Energies };
  TWorkPart workPart_ = TWorkPart::None;
  /// From a Start to the end of its first cycle's energy pass.
  bool preparing_ = false;
  /// The molecules of the run being prepared (the model's own count changes
  /// on the model's thread meanwhile).
  std::int32_t preparingCount_ = 0;
  /// The most the progress has shown in this work: it never goes back.
  mutable int shownPercent_ = 0;
};

}  // namespace DravikRun
