// The command line of dravik-lammps: the recorder's options of the panels
// and of the run, with -o naming the deck's folder, and the pair cut-off.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "record/RecordOptions.h"

namespace DravikLammps {

using DravikRecord::EUsageError;
using DravikRecord::TRecordOptions;

/// A deck: the run's options (Output is the folder) and the pair cut-off.
struct TLammpsOptions {
  TRecordOptions Run;
  /// lj/cut's cut-off in units of r0; absent: beyond the vessel's diagonal,
  /// so that no pair is truncated while the molecules stay inside.
  std::optional<long double> Cutoff;
  bool Help = false;
};

/// Parses dravik-lammps's arguments in order, as dravik-record reads its
/// own: the recorder's options with -o naming the folder, and --cutoff R.
/// With -h or --help anywhere, nothing else is looked at and Help is set.
/// Throws EUsageError naming the option at fault.
TLammpsOptions ParseLammpsOptions(const std::vector<std::string>& args, char separator);

/// The text of dravik-lammps --help.
std::string LammpsHelpText(char separator);

}  // namespace DravikLammps
