// The model's units as LAMMPS's LJ reduced units, the start's block in them,
// and the two ways the deck writes a real: exactly for LAMMPS, briefly for a
// person reading a comment.
#pragma once

#include <cstdint>
#include <string>

#include "model/DravikCore.h"

namespace DravikLammps {

/// A real as LAMMPS reads it back to the same double: the value rounded to
/// double, with every digit a double holds.
std::string Num(long double value);

/// A real for a comment: as a person would write it.
std::string Short(long double value);

std::string Int(std::int64_t value);

/// The model's units as LAMMPS's LJ reduced units: sigma = r0, epsilon =
/// U0 / 4 (lj/cut's 4 epsilon ((sigma/r)^12 - (sigma/r)^6) is the program's
/// U0 ((r0/r)^12 - (r0/r)^6)), mass M, time sigma sqrt(M / epsilon). Model
/// values are these times the LJ values.
struct TUnits {
  long double Length, Energy, Time, Velocity;
};

/// The units of the model's parameters now stored. Throws
/// DravikRecord::ERecordError unless r0, U0 and M are positive.
TUnits ModelUnits();

/// The start's block and the vessel in LJ units.
struct TReducedBlock {
  long double A, H;    ///< neighbour and row distance
  long double X1, Y1;  ///< the cell of column 1, row 0
  long double L;       ///< the vessel's side
};

TReducedBlock Reduced(const DravikCore::TLatticeBlock& block, const TUnits& units);

}  // namespace DravikLammps
