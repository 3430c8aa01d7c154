// dravik_bench: cycles per second of the demonstration's model cycle
// (integration step, energy accounting, commit, walls, surface), headless,
// at the parameters the window opens with (letter П, N = 1000, base step
// 1e-13). One line per figure, for scripts:
//   bench scheme=Verlet n=1000 threads=1 cycles_per_s=61.2
//
// Options: --scheme Verlet|RungeKutta|Euler|all  --n N[,N...]  --cycles C
//          --seconds S (least time per figure)  --threads P[,P...]|both|all
//          (both: 1 and 2; all: 1 to the processors the process may use)
//          --reference (also time the plain reference implementation)
//          --window (also time the whole cycle through the real window,
//          offscreen: drawing, indicators and the event pass included)
//          --rounds R (time every figure R times in turn and print the
//          medians; each ratio is the median of ratios within a round)
//          --views (time the window three ways in each round, the live views
//          absent, hidden and shown, in turn; the ratios are to absent)
// After the figures of each size, the work balance of the threaded force
// pass for 2, 4 and 8 threads: the largest number of pairs any thread
// evaluates over the mean (1 is a perfect share-out):
//   bench balance n=1000 threads=4 largest_over_mean=1.002
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/DravikCore.h"
#include "model/ForcePasses.h"
#include "model/PairScratch.h"
#include "model/PairWorkers.h"
#include "reference/ModelCycle.h"
#include "reference/ReferenceModel.h"
#ifdef DRAVIK_BENCH_WINDOW
#include "bench/WindowBench.h"
#endif

using namespace DravikCore;

namespace {

using DravikReference::ModelCycle;
using DravikReference::StartModelRun;
using DravikReference::TStep;

// Runs whole model cycles until both the cycle count and the time are
// reached; returns cycles per second. The first cycle of a run is not
// timed: the set-up leaves the pass tables unfilled (so that a stop is seen
// at once), and the first cycle takes their pages from the system, a cost
// of the start of a run and not of every cycle.
double TimeCycles(TStep step, TStep count, int minCycles, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  ModelCycle(step, count);
  const auto start = Clock::now();
  int cycles = 0;
  double elapsed = 0;
  while (cycles < minCycles || elapsed < minSeconds) {
    ModelCycle(step, count);
    ++cycles;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return cycles / elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The largest share of pairs any thread evaluates over the mean.
void PrintBalance(std::int32_t n) {
  const std::int64_t capacity = PairScratchFor(n).StripCapacity;
  for (int threads : {2, 4, 8}) {
    const std::vector<std::int64_t> shares = ForcePassShares(n, threads, capacity);
    long double total = 0;
    for (std::int64_t share : shares) total += share;
    const long double largest = *std::max_element(shares.begin(), shares.end());
    std::printf("bench balance n=%d threads=%d largest_over_mean=%.3f\n", n, threads,
                static_cast<double>(largest / (total / threads)));
  }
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
  int rounds = 1;
  double minSeconds = 1.0;
  bool reference = false;
  bool window = false;
  bool views = false;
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
    } else if (arg == "--rounds" && hasValue) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && hasValue) {
      minSeconds = std::atof(argv[++i]);
    } else if (arg == "--threads" && hasValue) {
      const std::string value = argv[++i];
      if (value == "both") {
        threadCounts = {1, 2};
      } else if (value == "all") {
        threadCounts.clear();
        for (int p = 1; p <= std::min(AvailableCores(), MaxPairThreads); ++p)
          threadCounts.push_back(p);
      } else {
        threadCounts.clear();
        for (std::int32_t p : ParseSizes(value.c_str())) threadCounts.push_back(p);
      }
    } else if (arg == "--reference") {
      reference = true;
    } else if (arg == "--window" || arg == "--views") {
#ifdef DRAVIK_BENCH_WINDOW
      (arg == "--views" ? views : window) = true;
#else
      std::fprintf(stderr, "dravik_bench: built without the window (DRAVIK_BUILD_APP=OFF)\n");
      return 2;
#endif
    } else {
      std::fprintf(stderr,
                   "usage: dravik_bench [--scheme Verlet|RungeKutta|Euler|all] [--n N[,N...]]\n"
                   "                    [--cycles C] [--seconds S] [--threads P[,P...]|both|all]\n"
                   "                    [--reference]\n"
                   "                    [--window] [--views] [--rounds R]\n");
      return 2;
    }
  }

  const bool defaultRun = sizes.empty();
  if (defaultRun) sizes = {1000};
  int schemeIndex = -1;
  for (const DravikReference::TScheme& s : DravikReference::Schemes) {
    ++schemeIndex;
    if (scheme != "all" && scheme != s.name) continue;
    for (std::int32_t n : sizes) {
      // Each round times every figure once, one after the other, so a ratio
      // compares figures taken within seconds of each other; the medians over
      // the rounds are printed.
      std::vector<std::vector<double>> model(threadCounts.size());
      std::vector<double> whole, wholeRatio, plain, plainRatio;
      // Per views mode: cycles per second, and the ratio to absent views.
      std::vector<double> viewed[3], viewedRatio[3];
      for (int round = 0; round < rounds; ++round) {
        double fast = 0;
        for (std::size_t t = 0; t < threadCounts.size(); ++t) {
          SetPairThreads(threadCounts[t]);
          StartModelRun(n, 1);
          fast = TimeCycles(s.fast, &CountEnergies, minCycles, minSeconds);
          model[t].push_back(fast);
        }
#ifdef DRAVIK_BENCH_WINDOW
        if (window) {
          whole.push_back(WindowCyclesPerSecond(argc, argv, schemeIndex, n, minSeconds));
          wholeRatio.push_back(whole.back() / fast);
        }
        if (views) {
          // The modes in a different order in each round, so that a drift of
          // the machine's load does not favour one of them.
          double rate[3] = {};
          for (int k = 0; k < 3; ++k) {
            const int mode = (k + round) % 3;
            rate[mode] = WindowCyclesPerSecondWithViews(argc, argv, schemeIndex, n, minSeconds,
                                                        static_cast<TViewsMode>(mode));
          }
          for (int mode = 0; mode < 3; ++mode) {
            viewed[mode].push_back(rate[mode]);
            viewedRatio[mode].push_back(rate[mode] / rate[0]);
          }
        }
#endif
        if (reference) {
          const int threads = PairThreads();
          SetPairThreads(1);
          StartModelRun(n, 1);
          plain.push_back(TimeCycles(s.reference, &DravikReference::CountEnergies, 2, minSeconds));
          plainRatio.push_back(fast / plain.back());  // the last model figure / reference
          SetPairThreads(threads);
        }
      }
      for (std::size_t t = 0; t < threadCounts.size(); ++t) {
        std::printf("bench scheme=%s n=%d threads=%d cycles_per_s=%.1f\n", s.name, n,
                    threadCounts[t], Median(model[t]));
      }
      if (window) {
        std::printf("bench scheme=%s n=%d threads=%d impl=window cycles_per_s=%.1f ratio=%.2f\n",
                    s.name, n, PairThreads(), Median(whole), Median(wholeRatio));
      }
#ifdef DRAVIK_BENCH_WINDOW
      if (views) {
        for (int mode = 0; mode < 3; ++mode) {
          std::printf(
              "bench scheme=%s n=%d threads=%d impl=window views=%s cycles_per_s=%.1f "
              "ratio_to_absent=%.3f\n",
              s.name, n, PairThreads(), ViewsModeNames[mode], Median(viewed[mode]),
              Median(viewedRatio[mode]));
        }
      }
#endif
      if (reference && !plain.empty()) {
        std::printf("bench scheme=%s n=%d threads=1 impl=reference cycles_per_s=%.1f ratio=%.2f\n",
                    s.name, n, Median(plain), Median(plainRatio));
      }
      PrintBalance(ConstN);
      std::fflush(stdout);
    }
  }
  // Scaling with the molecule count, for the Verlet scheme.
  if (defaultRun && (scheme == "all" || scheme == "Verlet")) {
    for (std::int32_t n : {250, 500, 2000, 4000}) {
      for (int threads : threadCounts) {
        SetPairThreads(threads);
        StartModelRun(n, 1);
        const double fast = TimeCycles(&StepVerlet, &CountEnergies, minCycles, minSeconds);
        std::printf("bench scheme=Verlet n=%d threads=%d cycles_per_s=%.1f\n", ConstN,
                    PairThreads(), fast);
        std::fflush(stdout);
      }
    }
  }
#ifdef DRAVIK_BENCH_WINDOW
  EndWindowBench();
#endif
  return 0;
}
