// dravik_cluster_bench: the cost of one cluster count (the live views' phase
// count by clusters) per molecule, on ordinary states of a run and on hostile
// ones. One line per figure, for scripts:
//   bench clusters state=block n=1000 ns_per_molecule=310.2 min=301.7 max=355.0
//         ratio_to_block_1000=1.00
//
// The states, each in the opening vessel scaled to keep the opening mean
// density (so the opening block fits at any N):
//   block     the opening block of molecules, as Start places it
//   gas       the molecules spread at random over the whole vessel
//   one_spot  every molecule at the vessel's centre
//   far       the block, one molecule escaped a million vessels away
//   max       the block, one molecule at x = +LDBL_MAX and one at x = -LDBL_MAX
//   inf       the block, one molecule at +inf, one at -inf, one at NaN
//
// Options: --n N[,N...] (1000,20000)  --states S[,S...] (all of them)
//          --rounds R (5)  --seconds S (least time of one figure in a
//          round, 0.2)
// Each round times every figure once, one after the other; the figure is the
// median over the rounds of the process CPU time per call divided by N, with
// the least and the greatest of the rounds beside it. ratio_to_block_1000 is
// the median over the rounds of the figure against the block at N = 1000
// timed in the same round. A count that throws prints throws=... instead.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "model/DravikCore.h"
#include "model/PhaseClusters.h"
#include "reference/WindowDefaults.h"

using namespace DravikCore;

namespace {

const char* const StateNames[] = {"block", "gas", "one_spot", "far", "max", "inf"};

// The opening block of about n molecules in a vessel scaled to keep the
// opening mean density, then the state's changes.
void SetState(const std::string& state, std::int32_t n) {
  ResetModel();
  DravikTest::SetWindowDefaults();
  const long double scale = std::sqrt(n / 1000.0L);
  ConstL *= scale;
  ConstQ *= scale;
  ConstN = n;
  SeedRandom(1);
  InitAtoms();
  const long double l = ConstL;
  if (state == "gas") {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(0, 1);
    for (std::int32_t k = 1; k <= ConstN; ++k)
      Atoms[k].X = unit(random) * l, Atoms[k].Y = unit(random) * l;
  } else if (state == "one_spot") {
    for (std::int32_t k = 1; k <= ConstN; ++k) Atoms[k].X = Atoms[k].Y = l / 2;
  } else if (state == "far") {
    Atoms[1].X = Atoms[1].Y = 1e6L * l;
  } else if (state == "max") {
    Atoms[1].X = LDBL_MAX;
    Atoms[2].X = -LDBL_MAX;
  } else if (state == "inf") {
    Atoms[1].X = Atoms[1].Y = INFINITY;
    Atoms[2].X = Atoms[2].Y = -INFINITY;
    Atoms[3].X = NAN;
  }
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU nanoseconds per molecule of one count, over as many counts as fill
// minSeconds (one at least); negative when the count throws.
double TimeCounts(double minSeconds, std::string& thrown) {
  volatile std::int32_t sink = 0;
  int calls = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  try {
    do {
      sink = sink + CountClusters().Largest;
      ++calls;
      elapsed = CpuSeconds() - start;
    } while (elapsed < minSeconds);
  } catch (const std::exception& e) {
    thrown = e.what();
    return -1;
  }
  return elapsed / calls / ConstN * 1e9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) parts.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::int32_t> sizes = {1000, 20000};
  std::vector<std::string> states(std::begin(StateNames), std::end(StateNames));
  int rounds = 5;
  double minSeconds = 0.2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--n" && hasValue) {
      sizes.clear();
      for (const std::string& s : Split(argv[++i])) sizes.push_back(std::atoi(s.c_str()));
    } else if (arg == "--states" && hasValue) {
      states = Split(argv[++i]);
    } else if (arg == "--rounds" && hasValue) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--seconds" && hasValue) {
      minSeconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: dravik_cluster_bench [--n N[,N...]] [--states S[,S...]]\n"
                   "                            [--rounds R] [--seconds S]\n"
                   "states: block gas one_spot far max inf\n");
      return 2;
    }
  }
  for (const std::string& state : states)
    if (std::find(std::begin(StateNames), std::end(StateNames), state) == std::end(StateNames)) {
      std::fprintf(stderr, "dravik_cluster_bench: no state %s\n", state.c_str());
      return 2;
    }

  struct TFigure {
    std::string state;
    std::int32_t n;
    std::vector<double> perMolecule, ratio;
    std::string thrown;
  };
  std::vector<TFigure> figures;
  for (std::int32_t n : sizes)
    for (const std::string& state : states) figures.push_back({state, n, {}, {}, {}});
  for (int round = 0; round < rounds; ++round) {
    std::string none;
    SetState("block", 1000);
    const double base = TimeCounts(minSeconds, none);
    for (TFigure& f : figures) {
      if (!f.thrown.empty()) continue;
      SetState(f.state, f.n);
      const double cost = TimeCounts(minSeconds, f.thrown);
      if (cost < 0) continue;
      f.perMolecule.push_back(cost);
      f.ratio.push_back(cost / base);
    }
  }
  for (const TFigure& f : figures) {
    if (!f.thrown.empty()) {
      std::printf("bench clusters state=%s n=%d throws=\"%s\"\n", f.state.c_str(), f.n,
                  f.thrown.c_str());
    } else {
      std::printf(
          "bench clusters state=%s n=%d ns_per_molecule=%.1f min=%.1f max=%.1f "
          "ratio_to_block_1000=%.2f\n",
          f.state.c_str(), f.n, Median(f.perMolecule),
          *std::min_element(f.perMolecule.begin(), f.perMolecule.end()),
          *std::max_element(f.perMolecule.begin(), f.perMolecule.end()), Median(f.ratio));
    }
    std::fflush(stdout);
  }
  return 0;
}
