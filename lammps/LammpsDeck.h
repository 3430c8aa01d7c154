// The same experiment for LAMMPS: a data file with the program's own start
// and an input script that runs it with LAMMPS's lj/cut pair style, in LJ
// reduced units, between elastic walls, with velocity Verlet at the base
// step. For counts whose start would take too long to set up here, the
// script builds the same lattice block and velocity rule in LAMMPS itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lammps/LammpsOptions.h"

namespace DravikLammps {

/// The script's and the data file's names in the deck's folder.
inline constexpr const char* LammpsScriptName = "in.dravik";
inline constexpr const char* LammpsDataName = "data.dravik";

/// Molecules up to which the deck carries the start the program sets up
/// itself (positions and velocities of InitAtoms with the seed). The set-up
/// visits every pair twice; at 20,000 molecules it takes several seconds,
/// and its time grows with the square of the count. Above it, LAMMPS builds
/// the block from the script.
inline constexpr std::int32_t LammpsDataMaxMolecules = 20000;

/// The modulus of the script's hash of a pair number: a prime below 2^26,
/// so that every square of a residue is an exact double.
inline constexpr std::int64_t LammpsHashModulus = 67108859;

/// What a deck holds, for the caller's report.
struct TLammpsDeckSummary {
  std::int32_t Molecules = 0;
  bool DataFile = false;  ///< the start set up here, in data.dravik
  std::uint64_t Seed = 0;
  std::int32_t Steps = 0;  ///< LAMMPS steps: the cycles less the first, of step 0
  long double Cutoff = 0;  ///< in units of r0
  /// One line per setting of the run that the deck does not carry over.
  std::vector<std::string> NotCarried;
};

/// Writes the deck of options into its folder (made if missing): the script
/// and, up to LammpsDataMaxMolecules, the data file of the program's own
/// start with the seed (drawn from a clock when absent). Existing files are
/// replaced only with Force, and only when they are regular files (through a
/// symbolic link, the file it leads to), whose permission bits the new ones
/// keep. Leaves the model's variables as the intake and, with a data file,
/// InitAtoms left them. Throws ERecordError (Recorder.h) when the block
/// cannot be placed (BlockPlacementProblem), a name is refused, the set-up
/// fails or a file cannot be written. Both files are written whole before
/// either takes its name, and they take their names together or not at all.
TLammpsDeckSummary WriteLammpsDeck(const TLammpsOptions& options, char separator);

}  // namespace DravikLammps
