// The deck's data file: the program's own start (positions and velocities as
// InitAtoms left them) in LAMMPS's atomic style, in LJ units.
#pragma once

#include <cstdint>
#include <string>

#include "lammps/LammpsUnits.h"

namespace DravikLammps {

/// The text of data.dravik for the molecules now in the model, started with
/// seed (named in its title line).
std::string DataFileText(const TUnits& units, std::uint64_t seed);

}  // namespace DravikLammps
