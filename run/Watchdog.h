// The run's watchdog: it sees a numerical runaway coming and molecules
// leaving the vessel, and says when the run should pause and warn.
//
// A runaway starts with one close encounter taken with too long a step: the
// pair is pushed far into the repulsive core and flies apart with a large
// share of U0, and its next encounters do the same to others, until
// molecules leave the vessel hundreds of cycles later. Its first sign is a
// molecule that moves a sizeable share of r0 in one step: in sound runs
// the largest displacement of a step stays below a tenth of r0.
#pragma once

#include <cstdint>

namespace DravikRun {

/// The largest displacement of a molecule in one step, as a share of r0,
/// above which a run warns by default.
inline constexpr long double DefaultShiftLimit = 0.2L;
/// A warning of one kind is not repeated within this many cycles.
inline constexpr std::int32_t WarningInterval = 1000;

/// What a cycle should warn of.
enum class TWatchEvent {
  None,
  Escape,   ///< a molecule has left the vessel in this cycle
  Runaway,  ///< a molecule moved more than the share of r0 in this cycle's step
};

class TWatchdog {
 public:
  /// The share of r0 a molecule may move in one step without a warning; 0 or
  /// less turns the runaway rule off (escapes are still watched).
  void SetShiftLimit(long double share) { shiftLimit_ = share; }
  long double ShiftLimit() const { return shiftLimit_; }

  /// Forgets the warnings of an earlier run and takes the threshold from
  /// ConstR0; called once a run has been set up.
  void Start();

  /// After the walls of cycle `cycle`: what to warn of, from
  /// CurrentMaxShiftSquare and CurrentOutside. The first escape of a run and
  /// the first runaway always warn; later ones warn when no warning of their
  /// kind came in the WarningInterval cycles before. An escape in the same
  /// cycle as a runaway warns as an escape (its warning names the same
  /// remedy) and counts as the runaway's warning too.
  TWatchEvent Check(std::int32_t cycle);

 private:
  static constexpr std::int32_t Never = -1;
  /// Whether a warning last given in cycle `last` may be repeated in `cycle`.
  static bool Due(std::int32_t last, std::int32_t cycle) {
    return last == Never || cycle - last >= WarningInterval;
  }

  long double shiftLimit_ = DefaultShiftLimit;
  /// (shiftLimit_ * ConstR0)^2 for the run; 0 when the rule is off.
  long double limitSquare_ = 0;
  std::int32_t outsideBefore_ = 0;
  std::int32_t lastEscape_ = Never;
  std::int32_t lastRunaway_ = Never;
};

}  // namespace DravikRun
