// dravik-lammps: writes the demonstration's experiment as a LAMMPS deck. See
// LammpsHelpText for the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/LocaleSeparator.h"
#include "lammps/LammpsDeck.h"

namespace {

using namespace DravikLammps;

// Hands the status back so that an error exit is one return statement; plain notices pass 0 and
// ignore the result.
int Report(const std::string& message, int status) {
  std::fprintf(stderr, "dravik-lammps: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char separator = DravikBase::LocaleDecimalSeparator();
  TLammpsOptions options;
  try {
    options = ParseLammpsOptions(std::vector<std::string>(argv + 1, argv + argc), separator);
  } catch (const EUsageError& error) {
    // Status 2 marks a faulty command line, 1 a deck that could not be written.
    return Report(error.what(), 2);
  }
  if (options.Help) {
    // Help goes to stdout; notices, errors and the summary go to stderr.
    std::fputs(LammpsHelpText(separator).c_str(), stdout);
    return 0;
  }

  TLammpsDeckSummary deck;
  try {
    deck = WriteLammpsDeck(options, separator);
  } catch (const std::exception& error) {
    return Report(error.what(), 1);
  }
  for (const std::string& line : deck.NotCarried) Report("не переносится: " + line, 0);
  // Without a data file the script's default start is the lattice branch, whose velocities come
  // from a hash.
  if (!deck.DataFile) {
    Report("молекул больше " + std::to_string(LammpsDataMaxMolecules) +
               ": блок и скорости строит LAMMPS (то же правило, другие случайные числа)",
           0);
  }
  // Given only when no cut-off was chosen, as the number of pairs then grows with the square of N:
  // 20000 molecules make about 200 million.
  if (!options.Cutoff && deck.Molecules > LammpsDataMaxMolecules) {
    Report(
        "без обрезки каждая молекула соседствует со всеми: LAMMPS хранит все пары; "
        "для больших N задайте --cutoff",
        0);
  }
  std::fprintf(stderr, "dravik-lammps: «%s»: молекул %d, шагов %d, зерно %llu, старт %s\n",
               options.Run.Output.c_str(), deck.Molecules, deck.Steps,
               static_cast<unsigned long long>(deck.Seed),
               deck.DataFile ? "из data.dravik" : "строит LAMMPS");
  return 0;
}
