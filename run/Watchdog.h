// The run's watchdog: it sees a numerical runaway coming and molecules
// leaving the vessel, and says when the run should pause and warn.
//
// A runaway starts with close encounters taken with too long a step: each
// pushes a pair into the repulsive core, and the pair flies apart with more
// energy than it had. Its signs, watched in every cycle:
// - a molecule that moves a sizeable share of r0 in one step (in sound runs
//   at the opening start energy the largest move of a step stays below a
//   tenth of r0, and in sound runs hotter than the well, up to 2 U0 per
//   molecule, below 0.125 r0);
// - the total energy, less what the walls supplied, drifting from the
//   start's by a sizeable share of the mean kinetic energy (the energy error
//   against <Ek> of the added quantities' table, averaged over a window of
//   cycles: Euler's error swings with the molecules' vibrations, by 5 % of
//   <Ek> at a low start energy, around a mean of 2 %);
// - a step that the adaptive or heuristic policy has shrunk to almost
//   nothing, for a state gone wild: the model time then stands still.
// In hot dense runs the escape can follow the first sign within a few
// dozen cycles: the first encounter that goes wrong is not seen coming.
#pragma once

#include <array>
#include <cstdint>

namespace DravikRun {

/// The largest displacement of a molecule in one step, as a share of r0,
/// above which a run warns by default. It stays a fifth above the 0.124 r0
/// that sound hot runs reach: their fastest molecule's move is the tail of
/// the speed distribution, and it creeps higher the longer the run and the
/// more molecules it has.
inline constexpr long double DefaultShiftLimit = 0.15L;
/// The energy error against the mean kinetic energy, in percent, averaged
/// over EnergyWindowCycles, above which a run warns by default.
inline constexpr long double DefaultEnergyLimit = 5.0L;
/// The energy rule leaves out the run's first cycles: over the first few
/// steps from the lattice the error swings by several percent (Euler's by
/// up to 20 %) in sound runs.
inline constexpr std::int32_t EnergySettleCycles = 50;
/// The energy error is the mean of the errors of this many cycles (signed:
/// a swing cancels); the first mean is that of the cycles from
/// EnergySettleCycles on.
inline constexpr std::int32_t EnergyWindowCycles = 50;
/// A step below this share of the base step has collapsed.
inline constexpr long double CollapsedStepShare = 1e-6L;
/// A warning of one kind is not repeated within this many cycles.
inline constexpr std::int32_t WarningInterval = 1000;

/// What a cycle should warn of.
enum class TWatchEvent {
  None,
  Escape,         ///< a molecule has left the vessel in this cycle
  Runaway,        ///< a molecule moved more than the share of r0 in this cycle's step
  EnergyDrift,    ///< the energy error against <Ek> has passed its limit
  CollapsedStep,  ///< the next step is below CollapsedStepShare of the base step
};

class TWatchdog {
 public:
  /// The share of r0 a molecule may move in one step without a warning; 0 or
  /// less turns the rule off (escapes are still watched).
  void SetShiftLimit(long double share) { shiftLimit_ = share; }
  long double ShiftLimit() const { return shiftLimit_; }
  /// The energy error against <Ek>, in percent, a run may reach without a
  /// warning; 0 or less turns the rule off.
  void SetEnergyLimit(long double percent) { energyLimit_ = percent; }
  long double EnergyLimit() const { return energyLimit_; }

  /// Forgets the warnings and the energies of an earlier run and takes the
  /// threshold from ConstR0; called once a run has been set up, before its
  /// first cycle.
  void Start();

  /// After the walls of cycle `cycle`, once in every cycle of the run: what
  /// to warn of, from CurrentMaxShiftSquare, CurrentOutside, the energies
  /// counted in the cycle (CurrentFullEk, CurrentFullEp, CurrentFullEl,
  /// StartFullE) and the next step (CurrentDeltaTime, StartDeltaTime).
  /// Changes nothing of the model and leaves the floating-point flags as
  /// they were. The first warning of a kind always comes; later ones when
  /// no warning of their kind came in the WarningInterval cycles before.
  /// A large move and the energy drift are two signs of the same runaway
  /// and share its interval; an escape names the same remedy and counts as
  /// the runaway's warning when both come in one cycle. When several are
  /// due, the escape warns first, then the move, the energy, the step; a
  /// collapsed step not warned of for that warns in a later cycle.
  TWatchEvent Check(std::int32_t cycle);

  /// The energy error against <Ek>, in percent, over the window that ends
  /// in the last Check's cycle; negative before the window is full or while
  /// the mean kinetic energy is 0.
  long double EnergyError() const { return energyError_; }

 private:
  static constexpr std::int32_t Never = -1;
  /// Whether a warning last given in cycle `last` may be repeated in `cycle`.
  static bool Due(std::int32_t last, std::int32_t cycle) {
    return last == Never || cycle - last >= WarningInterval;
  }
  /// Adds the cycle's energies and sets energyError_.
  void CountEnergy();

  long double shiftLimit_ = DefaultShiftLimit;
  long double energyLimit_ = DefaultEnergyLimit;
  /// (shiftLimit_ * ConstR0)^2 for the run; 0 when the rule is off.
  long double limitSquare_ = 0;
  std::int32_t outsideBefore_ = 0;
  /// The run's kinetic energies so far and their count, for <Ek>.
  long double kineticSum_ = 0;
  std::int64_t kineticCycles_ = 0;
  /// The energy the walls had supplied before this cycle's walls: the
  /// cycle's energies were counted before them.
  long double suppliedBefore_ = 0;
  /// The drifts of the total energy (less the supply) from the start's in
  /// the window's cycles, as a ring: filled_ of them are set, and the next
  /// goes to next_.
  std::array<long double, EnergyWindowCycles> drifts_{};
  std::int32_t filled_ = 0;
  std::int32_t next_ = 0;
  long double energyError_ = -1;
  std::int32_t lastEscape_ = Never;
  std::int32_t lastRunaway_ = Never;
  std::int32_t lastCollapse_ = Never;
};

}  // namespace DravikRun
