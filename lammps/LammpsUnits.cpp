/*
 * Converts the model's parameters and lattice block into LJ units and formats numbers for the
 * deck. ModelUnits derives the scales from the process-wide constants, and Reduced divides lengths
 * by them, so ModelUnits has to come first.
 */
#include "lammps/LammpsUnits.h"

#include <cmath>
#include <cstdio>

#include "record/Recorder.h"

namespace DravikLammps {

std::string Num(long double value) {
  // The longest result, such as -1.2345678901234567e-308, takes 24 characters and the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
  return text;
}

std::string Short(long double value) {
  char text[40];
  // Fifteen digits hide the rounding tail, so 0.1 prints as 0.1.
  std::snprintf(text, sizeof text, "%.15Lg", value);
  return text;
}

std::string Int(std::int64_t value) { return std::to_string(value); }

TUnits ModelUnits() {
  using namespace DravikCore;
  // Written as negated comparisons so that a NaN is refused too.
  if (!(ConstR0 > 0) || !(ConstU0 > 0) || !(ConstM > 0)) {
    throw DravikRecord::ERecordError(
        "LJ-единицы LAMMPS требуют положительных r0, U0 и массы молекулы");
  }
  TUnits units{};
  units.Length = ConstR0;
  units.Energy = ConstU0 / 4;
  // For r0 = 2, U0 = 4 and M = 4 the energy is 1, the time 4 and the velocity 0.5.
  units.Time = ConstR0 * std::sqrt(ConstM / units.Energy);
  units.Velocity = units.Length / units.Time;
  return units;
}

TReducedBlock Reduced(const DravikCore::TLatticeBlock& block, const TUnits& units) {
  TReducedBlock r{};
  r.A = block.Spacing / units.Length;
  r.H = block.RowStep / units.Length;
  // The same point as CellX(1, 0), with Y1 below matching CellY(0).
  r.X1 = (block.Left + block.Spacing) / units.Length;
  r.Y1 = (block.RowStep + block.Bottom) / units.Length;
  r.L = DravikCore::ConstL / units.Length;
  return r;
}

}  // namespace DravikLammps
