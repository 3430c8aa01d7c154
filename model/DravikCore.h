// The molecular model: a two-dimensional system of molecules interacting
// pairwise through the 6-12 law, with no cut-off.
//
// The model is a set of procedures without arguments over process-wide
// variables. The run controller writes the parameters at every Start and
// calls the routines in a fixed order once per cycle; the indicators and the
// frame drawing read the results. Molecules are numbered from 1 to ConstN;
// record 0 of Atoms exists and holds no molecule. Every pass runs in
// increasing number and every pair sum takes the partners in increasing
// number, so results are reproducible to the last bit of 80-bit arithmetic.
//
// Floating-point invalid operations, divisions by zero and overflows raised
// inside a public routine leave it as an EFloatError (see FloatErrors.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/FloatErrors.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "Dravik needs 80-bit x87 extended reals as long double");

namespace DravikCore {

/// One molecule: the current state, and the state at the end of the step
/// being computed (written by a scheme, copied over by CommitStep).
struct TAtomRec {
  long double X = 0, Y = 0;    ///< position; the vessel is [0, ConstL]^2
  long double VX = 0, VY = 0;  ///< velocity
  long double FX = 0, FY = 0;  ///< force: sum of the pair contributions
  long double NextX = 0, NextY = 0;
  long double NextVX = 0, NextVY = 0;
  long double NextFX = 0, NextFY = 0;
  /// Consecutive accounting passes in which the molecule was unbound.
  /// Over 100 it is gas, otherwise liquid.
  std::int32_t FreeSteps = 0;
};

/// A molecule with more than this many unbound passes in a row is gas.
inline constexpr std::int32_t GasFreeSteps = 100;
inline bool IsGas(const TAtomRec& atom) { return atom.FreeSteps > GasFreeSteps; }

using TAtom = std::vector<TAtomRec>;

/// The occupancy grid of the surface measurement: Side() columns of Side()
/// bytes, indexed [i][j] with i the column (from X) and j the row (from Y).
class TSquare {
 public:
  /// Resizes to side x side cells, all 0. A side below 1 gives an empty grid.
  void SetSide(std::int64_t side);
  std::int64_t Side() const { return side_; }
  void Clear();
  std::uint8_t* operator[](std::int64_t i) { return cells_.data() + i * side_; }
  const std::uint8_t* operator[](std::int64_t i) const { return cells_.data() + i * side_; }

 private:
  std::vector<std::uint8_t> cells_;
  std::int64_t side_ = 0;
};

// ---- Model state: all zero when the program starts ------------------------

extern TAtom Atoms;     ///< ConstN + 1 records; record 0 holds no molecule
extern TSquare Square;  ///< SquareCount + 2 cells a side, border included

extern std::int32_t ConstN;       ///< number of molecules (replaced by the shape's count)
extern std::int32_t SquareCount;  ///< cells per side of the measured area
extern long double ConstL;        ///< side of the square vessel
extern long double ConstR0;       ///< distance parameter r0 of the pair law
extern long double ConstC;        ///< lattice spacing in units of r0
extern long double ConstQ;        ///< grid step of the surface measurement
extern long double ConstU0;       ///< energy parameter U0 of the pair law
extern long double ConstM;        ///< mass of one molecule
extern long double ConstK;        ///< Boltzmann constant

extern long double StartFullEk;         ///< initial kinetic energy per molecule, in U0
extern long double StartDeltaEk;        ///< relative kinetic energy change at a wall hit
extern long double StartMaxEl;          ///< limit of the supplied energy per molecule, in U0
extern long double StartDeltaTime;      ///< base time step
extern long double StartStepKindParam;  ///< parameter of the heuristic step policy
extern std::int32_t StartFormKind;      ///< 0 rectangle, 1 the letter П
extern std::int32_t StartStepKind;      ///< time-step policy, 0 to 2
extern long double StartStamp;          ///< wall-clock date-time of the start, in days
extern long double StartFullE;          ///< total energy of the initial configuration

extern long double CurrentTime;
extern long double CurrentDeltaTime;  ///< step of the next integration
extern long double CurrentSysTime;    ///< wall-clock seconds since the start
extern std::int32_t CurrentCycles;    ///< 1 in the first cycle of a run
extern long double CurrentMinR;       ///< least pair distance of the last step
extern long double CurrentFullEk;
extern long double CurrentFullEp;        ///< each pair counted once
extern long double CurrentFullEl;        ///< energy supplied through the walls
extern std::int32_t CurrentPhase1Count;  ///< liquid molecules
extern std::int32_t CurrentPhase2Count;  ///< gas molecules
extern long double CurrentPhase1Ek;
extern long double CurrentPhase2Ek;
extern long double CurrentSpeedSum;
extern long double CurrentSpeedSquareSum;
extern long double CurrentLength;  ///< surface length of the liquid
extern long double EpWindowSum;    ///< 600-cycle window in progress
extern long double EpWindowTotal;  ///< last completed 600-cycle window
extern long double LengthWindowSum;
extern long double LengthWindowTotal;
extern std::int32_t CurrentCollisions;  ///< wall hits since the start, at most 2^31 - 1
/// Momentum the walls took from the molecules in the last CheckWalls: at each
/// hit the change of the normal momentum, m (1 + g) |vn|. Summed over a
/// span of cycles and divided by its time and the perimeter 4 ConstL, it is
/// the pressure on the walls.
extern long double CurrentWallMomentum;
extern std::int32_t CurrentError;  ///< 1 once a molecule escaped the vessel's region
extern long double MassCenterX, MassCenterY;
/// Square of the largest distance a molecule moved in the last committed
/// step: the run's watchdog compares it with a share of r0 to see a numerical
/// runaway coming before it throws molecules out of the vessel.
extern long double CurrentMaxShiftSquare;
/// Molecules that the last CheckWalls found too far out to be mirrored.
extern std::int32_t CurrentOutside;

// ---- The movable lid ---------------------------------------------------------
//
// With StartLid 1 the top wall is a lid of mass ConstLidMass pressed down by a
// constant force ConstLidPressure * ConstL (the pressure is a force per unit
// length of the two-dimensional lid). The block then rests on the floor, and
// the lid starts at rest one lattice spacing above it, moves only vertically, between the floor and
// a stop at the top of the vessel (both elastic), and meets a molecule in an elastic collision of
// the two bodies: the molecule's normal velocity and the lid's exchange momentum exactly, and the
// lid supplies no energy. Between hits it falls with the constant acceleration of its load,
// integrated exactly, so that the molecules' energy + the lid's kinetic energy + pressure x area is
// kept as well as the scheme keeps the molecules' energy. With StartLid 0
// none of the lid's variables is read and the top wall is the fixed wall.

extern std::int32_t StartLid;            ///< 1: the top wall is the movable lid
extern long double ConstLidMass;         ///< mass of the lid
extern long double ConstLidPressure;     ///< load of the lid per unit of its length
extern long double LidY, LidVY;          ///< the lid's height and vertical velocity
extern long double NextLidY, NextLidVY;  ///< the same at the end of the step being computed
/// The lid's kinetic energy + ConstLidPressure * ConstL * LidY at the state
/// CountEnergies took stock of (0 without the lid).
extern long double CurrentLidE;
extern long double StartLidE;  ///< the same at the start of the run

/// The lid's kinetic energy plus the work of its load, pressure x area,
/// from LidY and LidVY; 0 without the lid.
long double LidEnergy();
/// Where InitAtoms puts the lid: one lattice spacing above the top row of
/// the block that the parameters now stored give.
long double LidStartHeight();
/// Why the lid cannot start a run, as a sentence for the user (the block
/// leaves no room below the top for it); empty when it can, or without the
/// lid. Reads what StartLatticeBlock reads; raises no error.
std::string LidPlacementProblem();

/// Length of the 600-cycle windows of the potential energy and the surface.
inline constexpr std::int32_t WindowCycles = 600;
/// CurrentMinR before any pair distance was seen: 2^31 - 1.
inline constexpr long double NoPairDistance = 2147483647.0L;

/// Puts every model variable back to its program-start value (zero, empty
/// arrays), reseeds the generator with 0, and restores the default number of
/// pair-pass threads and the system's memory limits. Used by tests.
void ResetModel();

// ---- Pair interaction ------------------------------------------------------

/// x to the integer power n by repeated squaring, in 80-bit precision;
/// RaiseToPower(x, 0) is 1 for every x.
long double RaiseToPower(long double x, std::int32_t n);
/// U(r) = U0 * ((r0/r)^12 - (r0/r)^6), for r > 0.
long double PairPotential(long double r);
/// F(r) = -dU/dr, positive when it pushes the pair apart, for r > 0.
long double PairForce(long double r);

// ---- Random numbers ---------------------------------------------------------

/// A uniform integer from the smaller bound inclusive to the larger bound
/// exclusive; RandomBetween(a, a) is a. Each call advances the generator.
std::int32_t RandomBetween(std::int32_t a, std::int32_t b);
/// Seeds the generator behind RandomBetween (the run seeds it from a clock).
void SeedRandom(std::uint64_t seed);

// ---- Threads ----------------------------------------------------------------

/// Threads of the pair passes: by default one for every processor the
/// process may run on (its affinity mask), at most 64. Results are
/// bit-identical for every count.
int PairThreads();
/// Sets the pair-pass threads, 1 to 64 (other values are clamped).
void SetPairThreads(int threads);

// ---- Stop requests -----------------------------------------------------------

namespace detail {
/// The stop request; reached only through the three functions below. They
/// are inline because the pair passes look at it between rows: a call there
/// would make the compiler keep the inner loop's values on the stack.
inline std::atomic<bool> StopRequestFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a stop request must be safe in a signal handler");
}  // namespace detail

/// Asks the work in progress to stop: the set-up and the pair passes look at
/// the request between blocks of rows. Safe in a signal handler and from any
/// thread (a lock-free atomic store).
inline void RequestStop() { detail::StopRequestFlag.store(true, std::memory_order_relaxed); }
/// True from RequestStop until ClearStopRequest.
inline bool StopRequested() { return detail::StopRequestFlag.load(std::memory_order_relaxed); }
inline void ClearStopRequest() { detail::StopRequestFlag.store(false, std::memory_order_relaxed); }

// ---- Progress of long work ----------------------------------------------------

/// The part of InitAtoms or of a cycle in progress: placing the block (the
/// arrays and the lattice), a force pass, or an energy pass.
enum class TPassKind : int { None = 0, Placing = 1, Forces = 2, Energies = 3 };

struct TPassProgress {
  TPassKind Kind = TPassKind::None;
  long double Done = 0;  ///< share of the pass done, 0 to 1
};

/// How far the pass in progress has come, for a window that shows a long
/// set-up or cycle while it waits: safe from any thread, and never changes
/// anything a pass computes. None between passes.
TPassProgress PassProgress();

/// Leaves InitAtoms, a scheme or CountEnergies that stopped at a stop
/// request. InitAtoms then leaves the model as it was before the call; a
/// scheme or CountEnergies leave it as before the call too, except for what
/// the scheme of the same cycle wrote, which DiscardStep puts back.
class EStopped : public std::runtime_error {
 public:
  EStopped() : std::runtime_error("stopped") {}
};

/// Bytes a run of n molecules (already rounded to the shape) with a grid of
/// side x side cells holds: the molecules, the grid and the pair passes'
/// scratch with its optional tables, which give way first when the memory
/// check finds too little.
long double RunMemoryNeed(std::int64_t n, std::int64_t side);

// ---- The start's lattice block -----------------------------------------------

/// The block of a triangular lattice that InitAtoms places: the shape's
/// count for ConstN, its cells, and where they lie. The cell in column i
/// (1..Columns) and row j (0..Rows - 1) is at (CellX(i, j), CellY(j)); odd
/// rows are shifted by half a spacing. The rectangle fills every cell,
/// numbered along the rows; the letter П leaves out the cells between its
/// legs below its bar (columns LegColumns + 1 .. 3 LegColumns, rows below
/// 3 LegColumns) and is numbered down the columns.
struct TLatticeBlock {
  std::int32_t Count = 0;  ///< molecules the shape holds
  std::int32_t Columns = 0, Rows = 0;
  std::int32_t LegColumns = 0;  ///< width of a leg of the letter П; 0 for the rectangle
  long double Spacing = 0;      ///< neighbour distance, ConstC * ConstR0
  long double RowStep = 0;      ///< distance of two rows
  long double Left = 0, Bottom = 0;

  long double CellX(std::int32_t i, std::int32_t j) const {
    return Left + Spacing * i + (Spacing / 2) * (j % 2);
  }
  long double CellY(std::int32_t j) const { return RowStep * (j + 1) + Bottom; }
};

/// The block InitAtoms would place from the parameters now stored (ConstN,
/// StartFormKind, ConstL, ConstC, ConstR0). A shape that is neither the
/// rectangle nor the letter П, or a count beyond 32 bits, is an invalid
/// operation (EFloatError); far-fetched geometry may leave flags raised for
/// the caller's check.
TLatticeBlock StartLatticeBlock();

// ---- Model routines (no arguments, no result) --------------------------------

/// Why the block that InitAtoms would build from the parameters now stored
/// cannot start a run, as a sentence for the user: the shape holds no
/// molecule for ConstN, more than 2^31 - 1 of them, or its lattice reaches a
/// wall of the vessel or beyond (every molecule must start strictly inside,
/// or the first cycle mirrors or loses it). Empty when the block can be
/// placed, and for what InitAtoms refuses by itself (no shape selected, a
/// lattice spacing that is not positive). Reads ConstN, StartFormKind,
/// ConstL, ConstC and ConstR0; raises no error and leaves the
/// floating-point flags as they were.
std::string BlockPlacementProblem();
/// Builds the initial configuration: sizes Square and Atoms, rounds ConstN to
/// the shape's count, places the lattice block, draws the velocities, computes
/// forces, the first energy and phase accounting and StartFullE, and empties
/// the 600-cycle windows. Before anything is allocated, the memory the run
/// needs is compared with what the process can get: too much throws
/// EOutOfMemory with the model untouched.
void InitAtoms();
/// Velocity Verlet, each pair visited once.
void StepVerlet();
/// Second-order Runge-Kutta (Heun): forces at the predicted positions, then
/// the velocity from the mean of the start and end forces.
void StepRungeKutta();
/// Semi-implicit Euler, first order; rewrites the current forces.
void StepEuler();
/// Makes the next-step fields the current ones, and sets
/// CurrentMaxShiftSquare from the displacements of the step.
void CommitStep();
/// Puts back what the last scheme wrote (the next-step fields, CurrentMinR,
/// Euler's current forces), for a cycle abandoned at a stop request after
/// its integration step.
void DiscardStep();
/// Energies, speed sums and liquid/gas classes of the current fields; keeps
/// the potential-energy window.
void CountEnergies();
/// Reflections at the walls, energy supply and the escape test. A molecule
/// too far out to be mirrored sets CurrentError, is counted in CurrentOutside
/// and is left as it is; the others are reflected as usual.
void CheckWalls();
/// Surface length of the liquid on the occupancy grid; keeps its window.
void MeasureSurface();

}  // namespace DravikCore
