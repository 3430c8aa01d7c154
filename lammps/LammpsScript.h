// The deck's input script: the run in LJ units between elastic walls with
// velocity Verlet at the base step, the start read from the data file or
// built by LAMMPS on the program's lattice with its velocity rule, and in its
// comments what the deck does not carry over and where the arithmetic
// differs.
#pragma once

#include <string>
#include <vector>

#include "lammps/LammpsDeck.h"
#include "lammps/LammpsUnits.h"
#include "model/DravikCore.h"

namespace DravikLammps {

/// The lines of the run's settings that LAMMPS does not carry over, for the
/// user (Russian) and for the script's comments (English, as LAMMPS decks
/// are read).
struct TNotCarried {
  std::vector<std::string> User;
  std::vector<std::string> Script;
};

/// What of the run's settings (the model's variables after the intake, and
/// the scheme of run) the deck leaves out.
TNotCarried NotCarriedOf(const DravikRecord::TRecordOptions& run);

/// The text of in.dravik for the block of the model's variables; deck gives
/// the seed, the steps, the cut-off and whether a data file goes with it.
std::string ScriptText(const TLammpsOptions& options, const DravikCore::TLatticeBlock& block,
                       const TUnits& units, const TLammpsDeckSummary& deck,
                       const std::vector<std::string>& notCarried);

}  // namespace DravikLammps
