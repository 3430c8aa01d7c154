// dravik_lid_bench: what the movable lid costs a cycle. Its work is the
// lid's free flight in the step, its stops and the test of every molecule
// against it in the walls' pass (in place of the test against the fixed
// top), and its energy in the accounting. Timed on the opening block of a
// run with the lid at the window's values (letter П, base step 1e-13,
// Verlet; the lid's mass 1e-20 and pressure 0.05), each part against the
// same part without the lid and against a whole model cycle with it:
//   bench lid n=1000 cycle_us=... walls_us=... plain_walls_us=...
//         flight_us=... energy_us=... extra_us=... extra_share_of_cycle=...
// Options: --n N  --rounds R (each round times everything once, in turn;
// medians are printed)  --repeats M (calls a timing)  --cycles C (cycles a
// timing)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "model/DravikCore.h"
#include "model/Lid.h"
#include "reference/ModelCycle.h"

using namespace DravikCore;
using DravikBench::Median;
using DravikBench::MicrosecondsPerCall;

int main(int argc, char** argv) {
  std::int32_t n = 1000;
  int rounds = 9, repeats = 20000, cycles = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (arg == "--n") {
      n = value;
    } else if (arg == "--rounds") {
      rounds = std::max(1, value);
    } else if (arg == "--repeats") {
      repeats = std::max(1, value);
    } else if (arg == "--cycles") {
      cycles = std::max(1, value);
    } else {
      std::fprintf(stderr,
                   "usage: dravik_lid_bench [--n N] [--rounds R] [--repeats M] [--cycles C]\n");
      return 2;
    }
  }

  DravikReference::StartModelRun(n, 1);
  // The set-up again, with the lid: the block then rests on the floor.
  StartLid = 1;
  ConstLidMass = 1e-20L;
  ConstLidPressure = 0.05L;
  SeedRandom(1);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
  const auto step = DravikReference::Schemes[0].fast;
  for (int i = 0; i < 3; ++i) DravikReference::ModelCycle(step, &CountEnergies);

  // The walls' pass again on the state the last cycle left: the same tests
  // on the same molecules as in a cycle; without the lid the fixed top is
  // tested instead, which no molecule under the lid reaches.
  auto walls = [](std::int32_t lid) {
    StartLid = lid;
    CheckWalls();
    StartLid = 1;
  };
  volatile long double sink = 0;
  std::vector<double> cycle, withLid, without, flight, energy, extra, share;
  for (int round = 0; round < rounds; ++round) {
    const double c =
        MicrosecondsPerCall([&] { DravikReference::ModelCycle(step, &CountEnergies); }, cycles);
    const double w = MicrosecondsPerCall([&] { walls(1); }, repeats);
    const double p = MicrosecondsPerCall([&] { walls(0); }, repeats);
    const double f = MicrosecondsPerCall([] { PredictLid(CurrentDeltaTime); }, repeats);
    const double e = MicrosecondsPerCall([&] { sink = sink + LidEnergy(); }, repeats);
    cycle.push_back(c);
    withLid.push_back(w);
    without.push_back(p);
    flight.push_back(f);
    energy.push_back(e);
    extra.push_back(w - p + f + e);
    share.push_back((w - p + f + e) / c);
  }
  std::printf(
      "bench lid n=%d rounds=%d cycle_us=%.1f walls_us=%.3f plain_walls_us=%.3f flight_us=%.4f "
      "energy_us=%.4f extra_us=%.3f extra_share_of_cycle=%.6f\n",
      n, rounds, Median(cycle), Median(withLid), Median(without), Median(flight), Median(energy),
      Median(extra), Median(share));
  return 0;
}
