// dravik_watch_bench: what the run's watchdog costs a cycle. Its work is the
// largest displacement taken in the commit of the step (one subtraction,
// square and comparison a molecule) and one check a cycle in the run
// controller (the escapes, the move, the energy error's mean over its
// window of cycles, the step). Timed here at the parameters the window opens with (letter П,
// base step 1e-13, Verlet) against a commit that only copies, as the commit
// did before, and against a whole model cycle:
//   bench watch n=1000 cycle_us=... commit_us=... plain_commit_us=...
//         check_us=... extra_us=... extra_share_of_cycle=0.0001
// Options: --n N  --rounds R (each round times everything once, in turn;
// medians are printed)  --repeats M (commits a timing)  --cycles C (cycles a
// timing)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "model/DravikCore.h"
#include "reference/ModelCycle.h"
#include "run/Watchdog.h"

using namespace DravikCore;
using DravikBench::Median;
using DravikBench::MicrosecondsPerCall;

namespace {

/// The commit without the watchdog's share: the copy alone.
__attribute__((noinline)) void PlainCommit() {
  const std::int32_t n = ConstN;
  for (std::int32_t k = 1; k <= n; ++k) {
    TAtomRec& a = Atoms[k];
    a.X = a.NextX;
    a.Y = a.NextY;
    a.VX = a.NextVX;
    a.VY = a.NextVY;
    a.FX = a.NextFX;
    a.FY = a.NextFY;
  }
}

}  // namespace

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
                   "usage: dravik_watch_bench [--n N] [--rounds R] [--repeats M] "
                   "[--cycles C]\n");
      return 2;
    }
  }

  DravikReference::StartModelRun(n, 1);
  const auto step = DravikReference::Schemes[0].fast;
  for (int i = 0; i < 3; ++i) DravikReference::ModelCycle(step, &CountEnergies);
  DravikRun::TWatchdog watch;
  watch.Start();

  std::vector<double> cycle, commit, plain, check, extra, share;
  for (int round = 0; round < rounds; ++round) {
    // The commits copy the next state of the last cycle again: the same
    // work as in a cycle, on the same molecules.
    const double c =
        MicrosecondsPerCall([&] { DravikReference::ModelCycle(step, &CountEnergies); }, cycles);
    const double w = MicrosecondsPerCall(&CommitStep, repeats);
    const double p = MicrosecondsPerCall(&PlainCommit, repeats);
    std::int32_t cycleNumber = 0;
    const double t = MicrosecondsPerCall(
        [&] {
          if (watch.Check(++cycleNumber) != DravikRun::TWatchEvent::None) std::abort();
        },
        repeats);
    cycle.push_back(c);
    commit.push_back(w);
    plain.push_back(p);
    check.push_back(t);
    extra.push_back(w - p + t);
    share.push_back((w - p + t) / c);
  }
  std::printf(
      "bench watch n=%d rounds=%d cycle_us=%.1f commit_us=%.3f plain_commit_us=%.3f "
      "check_us=%.4f extra_us=%.3f extra_share_of_cycle=%.6f\n",
      n, rounds, Median(cycle), Median(commit), Median(plain), Median(check), Median(extra),
      Median(share));
  return 0;
}
