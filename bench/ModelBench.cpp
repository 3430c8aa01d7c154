// dravik_bench: cycles per second of the demonstration's model cycle
// (integration step, energy accounting, commit, walls, surface), headless,
// at the parameters the window opens with (letter П, N = 1000, base step
// 1e-13). One line per figure, for scripts:
//   bench scheme=Verlet n=1000 threads=1 cycles_per_s=61.2
//
// Options: --scheme Verlet|RungeKutta|Euler|all  --n N[,N...]  --cycles C
//          --seconds S (least time per figure)  --threads 1|2|both
//          --reference (also time the plain reference implementation)
//          --window (also time the whole cycle through the real window,
//          offscreen: drawing, indicators and the event pass included)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DravikCore.h"
#ifdef DRAVIK_HAVE_REFERENCE
#include "ReferenceModel.h"
#endif
#include "WindowBench.h"
#include "WindowDefaults.h"

using namespace DravikCore;

namespace {

using TStep = void (*)();

struct TScheme {
  const char* name;
  TStep step;
  TStep referenceStep;
};

#ifdef DRAVIK_HAVE_REFERENCE
const TScheme kSchemes[] = {
    {"Verlet", &StepVerlet, &DravikReference::StepVerlet},
    {"RungeKutta", &StepRungeKutta, &DravikReference::StepRungeKutta},
    {"Euler", &StepEuler, &DravikReference::StepEuler},
};
#else
const TScheme kSchemes[] = {
    {"Verlet", &StepVerlet, nullptr},
    {"RungeKutta", &StepRungeKutta, nullptr},
    {"Euler", &StepEuler, nullptr},
};
#endif

// A fresh run at the opening parameters with n molecules, as Start sets it up.
void StartModelRun(std::int32_t n) {
  ResetModel();
  DravikTest::SetWindowDefaults();
  ConstN = n;
  SeedRandom(1);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
}

// Runs whole model cycles until both the cycle count and the time are
// reached; returns cycles per second.
double TimeCycles(TStep step, TStep count, int minCycles, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int cycles = 0;
  double elapsed = 0;
  while (cycles < minCycles || elapsed < minSeconds) {
    step();
    count();
    CommitStep();
    CheckWalls();
    MeasureSurface();
    CurrentDeltaTime = StartDeltaTime;
    ++CurrentCycles;
    ++cycles;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return cycles / elapsed;
}

std::vector<std::int32_t> ParseSizes(const char* text) {
  std::vector<std::int32_t> sizes;
  for (const char* p = text; *p;) {
    sizes.push_back(static_cast<std::int32_t>(std::strtol(p, const_cast<char**>(&p), 10)));
    if (*p == ',') ++p;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scheme = "all";
  std::vector<std::int32_t> sizes;
  int minCycles = 3;
  double minSeconds = 1.0;
  bool reference = false;
  bool window = false;
  std::vector<int> threadCounts = {1, 2};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--scheme" && hasValue) {
      scheme = argv[++i];
    } else if (arg == "--n" && hasValue) {
      sizes = ParseSizes(argv[++i]);
    } else if (arg == "--cycles" && hasValue) {
      minCycles = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && hasValue) {
      minSeconds = std::atof(argv[++i]);
    } else if (arg == "--threads" && hasValue) {
      const std::string value = argv[++i];
      threadCounts = value == "both" ? std::vector<int>{1, 2} : std::vector<int>{std::atoi(value.c_str())};
    } else if (arg == "--reference") {
      reference = true;
    } else if (arg == "--window") {
      window = true;
    } else {
      std::fprintf(stderr,
                   "usage: dravik_bench [--scheme Verlet|RungeKutta|Euler|all] [--n N[,N...]]\n"
                   "                    [--cycles C] [--seconds S] [--threads 1|2|both] [--reference]\n"
                   "                    [--window]\n");
      return 2;
    }
  }

  const bool defaultRun = sizes.empty();
  if (defaultRun) sizes = {1000};
  int schemeIndex = -1;
  for (const TScheme& s : kSchemes) {
    ++schemeIndex;
    if (scheme != "all" && scheme != s.name) continue;
    for (std::int32_t n : sizes) {
      double fast = 0;
      for (int threads : threadCounts) {
        SetPairThreads(threads);
        StartModelRun(n);
        fast = TimeCycles(s.step, &CountEnergies, minCycles, minSeconds);
        std::printf("bench scheme=%s n=%d threads=%d cycles_per_s=%.1f\n", s.name, ConstN,
                    PairThreads(), fast);
        std::fflush(stdout);
      }
      if (window) {
        const double whole = WindowCyclesPerSecond(argc, argv, schemeIndex, n, std::max(minSeconds, 3.0));
        std::printf("bench scheme=%s n=%d threads=%d impl=window cycles_per_s=%.1f ratio=%.2f\n",
                    s.name, ConstN, PairThreads(), whole, whole / fast);
        std::fflush(stdout);
      }
#ifdef DRAVIK_HAVE_REFERENCE
      if (reference) {
        SetPairThreads(1);
        StartModelRun(n);
        const double plain =
            TimeCycles(s.referenceStep, &DravikReference::CountEnergies, 2, minSeconds);
        std::printf("bench scheme=%s n=%d threads=1 impl=reference cycles_per_s=%.1f ratio=%.2f\n",
                    s.name, ConstN, plain, fast / plain);  // ratio: last fast figure / reference
        std::fflush(stdout);
      }
#endif
    }
  }
  // Scaling with the molecule count, for the Verlet scheme.
  if (defaultRun && (scheme == "all" || scheme == "Verlet")) {
    for (std::int32_t n : {250, 500, 2000, 4000}) {
      for (int threads : threadCounts) {
        SetPairThreads(threads);
        StartModelRun(n);
        const double fast = TimeCycles(&StepVerlet, &CountEnergies, minCycles, minSeconds);
        std::printf("bench scheme=Verlet n=%d threads=%d cycles_per_s=%.1f\n", ConstN,
                    PairThreads(), fast);
        std::fflush(stdout);
      }
    }
  }
  EndWindowBench();
  return 0;
}
