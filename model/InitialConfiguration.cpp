// The initial configuration of a run: a block of a triangular lattice (a
// rectangle or the letter П) near the middle of the vessel, equal speeds in
// random directions with zero total momentum, the forces of the block and
// the first energy and phase accounting.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "base/MemoryLimits.h"
#include "model/DravikCore.h"
#include "model/EnergyAccounting.h"
#include "model/ForcePasses.h"
#include "model/PairScratch.h"
#include "model/PassProgress.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;
using DravikBase::EOutOfMemory;
using DravikBase::RaiseInvalidOperation;
using DravikBase::RoundToInt32;

namespace DravikCore {

namespace {

constexpr std::int32_t kRectangle = 0;
constexpr std::int32_t kLetterP = 1;
// m = round(1 / ConstL) draws from -m .. m, so 2m + 1 must fit 32 bits.
constexpr std::int32_t kMaxFractionSteps = 1073741823;

// Molecules of the block, in their numbering, at their cells.
void PlaceBlock(const TLatticeBlock& block) {
  auto place = [&](TAtomRec& atom, std::int32_t i, std::int32_t j) {
    atom.X = block.CellX(i, j);
    atom.Y = block.CellY(j);
  };
  if (StartFormKind == kRectangle) {
    for (std::int32_t j = 0; j < block.Rows; ++j)
      for (std::int32_t i = 1; i <= block.Columns; ++i) place(Atoms[block.Columns * j + i], i, j);
  } else {
    const std::int32_t b = block.LegColumns;
    std::int32_t k = 0;
    for (std::int32_t i = 1; i <= block.Columns; ++i)
      for (std::int32_t j = 0; j < block.Rows; ++j)
        if (i <= b || i > 3 * b || j >= 3 * b) place(Atoms[++k], i, j);
  }
}

void DrawVelocities() {
  const long double w2 = 2 * StartFullEk * ConstU0 / ConstM;
  const long double w = std::sqrt(w2);
  const std::int32_t m = RoundToInt32(1 / ConstL);
  if (m < 1 || m > kMaxFractionSteps) RaiseInvalidOperation();
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    TAtomRec& atom = Atoms[k];
    if (k % 2 == 1) {
      const std::int32_t r = RandomBetween(-m, m + 1);
      const long double f = static_cast<long double>(r) / m;
      atom.VX = f * w;
      const std::int32_t sign = RandomBetween(0, 2);
      long double radicand = w2 - atom.VX * atom.VX;
      if (radicand < 0) radicand = 0;  // rounding at a fraction of +-1
      atom.VY = sign == 1 ? std::sqrt(radicand) : -std::sqrt(radicand);
    } else {
      atom.VX = -Atoms[k - 1].VX;
      atom.VY = -Atoms[k - 1].VY;
    }
  }
}

// Bytes of the molecules and the grid of a run.
long double ArrayBytes(std::int64_t n, std::int64_t side) {
  return (static_cast<long double>(n) + 1) * sizeof(TAtomRec) +
         (side > 0 ? static_cast<long double>(side) * side : 0);
}

void ThrowIfStopped() {
  if (StopRequested()) throw EStopped();
}

// "молекулы" after a count ending in 1 (but not 11), "молекул" after any
// other: the genitive that "из" and "не меньше" take.
std::string Molecules(long double count) {
  const long double tens = std::fmod(count, 100);
  const bool one = std::fmod(tens, 10) == 1 && tens != 11;
  char digits[48];
  std::snprintf(digits, sizeof digits, "%.0Lf", count);
  return std::string(digits) + (one ? " молекулы" : " молекул");
}

std::string BlockProblemWithinFlags() {
  const bool rectangle = StartFormKind == kRectangle;
  const char* const shape = rectangle ? "«Прямоугольник»" : "«Буква П»";
  // The shape's count and block as StartLatticeBlock makes them, here in reals so
  // that no count can fail to round.
  const long double n = ConstN;
  const long double side =
      rectangle ? std::nearbyint(std::sqrt(n / 2)) : std::nearbyint(std::sqrt(8 * n / 5) / 4);
  const long double count = rectangle ? 2 * side * side : 10 * side * side;
  // n = 1 gives a rectangle of 2; n = 3 a letter П of 10.
  if (!(count >= 1)) {
    const int least = rectangle ? 1 : 3;
    return "Форма " + std::string(shape) + " требует не меньше " + Molecules(least) +
           ", а задано " + std::to_string(ConstN) + ".";
  }
  if (count > std::numeric_limits<std::int32_t>::max()) {
    return "Форма " + std::string(shape) + " из " + Molecules(n) + " дала бы " + Molecules(count) +
           ", больше 2147483647.";
  }
  const long double columns = rectangle ? 2 * side : 4 * side;
  const long double rows = rectangle ? side : 4 * side;
  const long double l = ConstL;
  const long double a = ConstC * ConstR0;
  const long double h = std::sqrt(a * a - a * a / 4);
  const long double left = (l - columns * a) / 2;
  const long double bottom = (l - rows * a) / 2;
  // The outermost molecules: column 1 and column C of row 0 and row 1 (odd
  // rows are shifted by a / 2), row 0 and row R - 1.
  const long double minX = left + a;
  const long double maxX = left + a * columns + (rows > 1 ? a / 2 : 0);
  const long double minY = h + bottom;
  const long double maxY = h * rows + bottom;
  if (minX > 0 && maxX < l && minY > 0 && maxY < l) return {};
  char size[64];
  std::snprintf(size, sizeof size, "%.0Lf × %.0Lf", columns, rows);
  return "Блок молекул не помещается в сосуд: форма " + std::string(shape) + " на " +
         std::to_string(ConstN) + " — это " + size +
         " узлов решётки. Увеличьте «Линейный размер сосуда» или уменьшите «Количество "
         "молекул» либо «Коэффициент равновесности».";
}

}  // namespace

TLatticeBlock StartLatticeBlock() {
  // The shape rounds the requested count to one it holds.
  TLatticeBlock block;
  if (StartFormKind == kRectangle) {
    const std::int64_t n = RoundToInt32(std::sqrt(ConstN / 2.0L));
    const std::int64_t count = 2 * n * n;
    if (count > std::numeric_limits<std::int32_t>::max()) RaiseInvalidOperation();
    block.Count = static_cast<std::int32_t>(count);
    block.Columns = static_cast<std::int32_t>(2 * n);
    block.Rows = static_cast<std::int32_t>(n);
  } else if (StartFormKind == kLetterP) {
    const std::int32_t b = RoundToInt32(std::sqrt(8.0L * ConstN / 5) / 4);
    const long double side = 4.0L * b;
    block.Count = RoundToInt32(side * side * 5 / 8);
    block.Columns = block.Rows = 4 * b;
    block.LegColumns = b;
  } else {
    RaiseInvalidOperation();  // no such shape
  }
  const long double l = ConstL;
  const long double a = ConstC * ConstR0;
  block.Spacing = a;
  block.RowStep = std::sqrt(a * a - a * a / 4);
  block.Left = (l - block.Columns * a) / 2;
  // Under the movable lid the block rests on the floor, its lowest row a row
  // step above it: centred, it would leave an empty gap below that the lid's
  // load would close at once, driving the whole block onto the floor and
  // turning pressure x gap into heat before any is supplied.
  block.Bottom = StartLid != 0 ? 0 : (l - block.Rows * a) / 2;
  return block;
}

std::string BlockPlacementProblem() {
  // What InitAtoms refuses with an error of its own is left to it.
  if (StartFormKind != kRectangle && StartFormKind != kLetterP) return {};
  // The arithmetic of far-fetched parameters may set flags (an overflowing
  // lattice, a NaN compared); they are not this test's to report.
  std::fenv_t saved;
  std::feholdexcept(&saved);
  std::string problem;
  if (ConstC > 0 && ConstR0 > 0) problem = BlockProblemWithinFlags();
  std::fesetenv(&saved);
  return problem;
}

long double RunMemoryNeed(std::int64_t n, std::int64_t side) {
  return ArrayBytes(n, side) + PairScratchBytes(n, TPairTables::All);
}

void InitAtoms() {
  ClearFloatFlags();
  // The arrays and the block; the passes below say how far they have come.
  const TPassScope placing(TPassKind::Placing, 1);
  // Molecules at one point, or a lattice of non-positive spacing, have no
  // defined forces; refuse them rather than divide by zero later.
  if (!(ConstC > 0) || !(ConstR0 > 0)) RaiseInvalidOperation();

  const std::int64_t side = static_cast<std::int64_t>(SquareCount) + 2;
  const TLatticeBlock block = StartLatticeBlock();
  if (block.Count < 0) RaiseInvalidOperation();

  // A refused or stopped set-up gives the count back to the molecules of
  // the run before it, which stay.
  const std::int32_t previousN = Atoms.empty() ? 0 : static_cast<std::int32_t>(Atoms.size() - 1);

  // Everything the run holds is checked before anything is allocated; the
  // optional tables of the pair passes give way first, the lower triangle
  // before the kept potentials, which save the energy pass its pairs.
  TPairTables tables = TPairTables::None;
  for (const TPairTables t : {TPairTables::All, TPairTables::Potentials, TPairTables::None}) {
    try {
      DravikBase::CheckAffordable(ArrayBytes(block.Count, side) + PairScratchBytes(block.Count, t));
      tables = t;
      break;
    } catch (const EOutOfMemory&) {
      if (t == TPairTables::None) {
        ConstN = previousN;
        throw;
      }
    }
  }

  // The new run is built beside the old one, which comes back whole when
  // the set-up is stopped or an allocation fails after all.
  TAtom previousAtoms;
  previousAtoms.swap(Atoms);
  TSquare previousSquare = std::move(Square);
  const auto restore = [&] {
    Atoms.swap(previousAtoms);
    Square = std::move(previousSquare);
    ConstN = previousN;
  };
  try {
    ConstN = block.Count;
    Square.SetSide(side);
    ThrowIfStopped();
    Atoms.assign(static_cast<std::size_t>(ConstN) + 1, TAtomRec{});
    ThrowIfStopped();
    SizePairScratch(ConstN, tables);
    ThrowIfStopped();

    PlaceBlock(block);
    DrawVelocities();
    ThrowIfStopped();

    // Forces of the start configuration, where the first step expects them.
    AtomForces(&TAtomRec::X, &TAtomRec::Y, &TAtomRec::FX, &TAtomRec::FY, nullptr);
    AccountEnergies();
  } catch (const EStopped&) {
    restore();
    throw;
  } catch (const EOutOfMemory&) {
    restore();
    throw;
  } catch (const std::bad_alloc&) {
    restore();
    throw EOutOfMemory();
  }

  StartFullE = CurrentFullEk + CurrentFullEp;
  if (StartLid != 0) {
    // At rest one spacing above the block (LidPlacementProblem has made
    // sure it fits below the top).
    LidY = NextLidY = LidStartHeight();
    LidVY = NextLidVY = 0;
  }
  StartLidE = CurrentLidE = LidEnergy();
  EpWindowSum = EpWindowTotal = 0;
  LengthWindowSum = LengthWindowTotal = 0;
  CheckFloatFlags();
}

}  // namespace DravikCore
