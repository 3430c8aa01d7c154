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
//          --window-cycles C (each window figure a run of exactly C cycles
//          instead of --seconds: runs of one length to compare, and the
//          views over a long run)
//          --no-hidden (with --views: only absent and shown, for long runs)
//          --lid (every run with the movable lid at the opening mass and
//          pressure, resting on the block)
// Figures that hold still on a shared machine (the cycles-per-second
// figures above move with whatever else runs):
//   --passes   per pass (the whole cycle, the force pass, the energy pass)
//              the time per pair of the fastest chunk over the rounds, in
//              time-stamp counter ticks (calibrated against the clock at
//              start) and in nanoseconds, and the process CPU time per pair
//              of that chunk; energy_in_cycle is the energy pass timed
//              inside the cycles; with --reference the whole
//              cycle of the reference too, and the median over rounds of the ratio within each
//              round:
//     bench pass=force scheme=Verlet n=1000 threads=1 tsc_per_pair=81.2 ...
//   --scaling  one and two threads on the same chunks, round after round
//              (the force pass on the same positions, and whole cycles):
//     bench scaling pass=force n=1000 one_ns_per_pair=30.1 two_ns_per_pair=16.2
//           speedup=1.86 round_speedup_median=1.84
//   --instructions  instructions per pair of the force pass (and of its
//              portable loops where the x87 ones are built: pass=portable)
//              and of the energy pass, counted by valgrind's callgrind (the
//              bench runs itself under it), where valgrind is installed
//   --setup    the start of a run, each size and thread count in a child
//              process of its own: the set-up (InitAtoms: the block, the
//              first forces, the first energies), the first cycle, the
//              median of --cycles C further cycles (3), the set-up's extra
//              cost over a plain cycle (set-up plus first cycle, less one
//              cycle) in cycles, each in wall and in process CPU time,
//              and the child's peak resident memory; --size L sets the
//              vessel's side (the window's 3e-6 holds the letter П only up
//              to about 4000 molecules):
//     bench setup scheme=Verlet n=20000 threads=1 setup_s=4.1 first_cycle_s=4.9
//           cycle_s=4.6 ns_per_pair=23.0 setup_in_cycles=0.96 peak_rss_mib=6200
//   --identity the model against the plain reference at any size: C cycles
//              (--cycles, 2) of both from the same start, for each thread
//              count, every molecule's fields and every total compared bit
//              for bit (for sizes too slow for the tests):
//     bench identity scheme=Verlet n=20250 threads=2 cycles=2 identical=yes
//   --chunk C  passes or cycles in one timed chunk (1); --rounds R (20 in
//              these modes) chunks of each figure in turn. Where the x87 row
//              loops are built, --passes also times the portable loops on
//              the same positions (loop=portable, with the median ratio of
//              CPU times within a round); the reference's ratio is of CPU
//              times too.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "model/DravikCore.h"
#include "model/EnergyAccounting.h"
#include "model/ForcePasses.h"
#include "model/PairLaw.h"
#include "model/PairScratch.h"
#include "model/PairWorkers.h"
#include "reference/ModelCycle.h"
#include "reference/ReferenceModel.h"
#include "reference/WindowDefaults.h"
#ifdef DRAVIK_BENCH_WINDOW
#include "bench/WindowBench.h"
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

using namespace DravikCore;

namespace {

using DravikReference::ModelCycle;
using DravikReference::StartModelRun;
using DravikReference::TStep;

// With --lid every run has the movable lid at the window's opening mass and
// pressure, set as InitAtoms sets it: resting one spacing above the block.
bool withLid = false;

// With --size L the vessel of the runs is L instead of the window's (not
// with --lid).
long double vesselSize = 0;

void PutLid() {
  // The set-up again, with the lid or without it, so that a run with the lid
  // and one without cost the same set-up: the block then rests on the floor.
  const std::int32_t n = ConstN;
  StartLid = withLid ? 1 : 0;
  ConstLidMass = 1e-20L;
  ConstLidPressure = 0.05L;
  ConstN = n;
  SeedRandom(1);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
}

// The parameters of a run of n molecules on the given threads, up to its
// set-up: StartModelRun with the threads chosen after the reset (which sets
// them to every processor) and before the set-up, which runs on them, and
// the vessel of --size.
void PrepareSizedRun(std::int32_t n, int threads) {
  ResetModel();
  DravikTest::SetWindowDefaults();
  if (vesselSize > 0) ConstL = vesselSize;
  ConstN = n;
  SeedRandom(1);
  SetPairThreads(threads);
}

void StartSizedRun(std::int32_t n, int threads) {
  PrepareSizedRun(n, threads);
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = 0;
}

// A fresh run of n molecules on the given number of threads (in the vessel
// of --size, when given). The set-up resets the model, thread count
// included, so the count is set after it.
void StartRun(std::int32_t n, int threads) {
  if (vesselSize > 0 && !withLid) {
    StartSizedRun(n, threads);
    return;
  }
  StartModelRun(n, 1);
  PutLid();
  SetPairThreads(threads);
}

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

std::vector<std::int32_t> ParseSizes(const char* text) {
  std::vector<std::int32_t> sizes;
  for (const char* p = text; *p;) {
    sizes.push_back(static_cast<std::int32_t>(std::strtol(p, const_cast<char**>(&p), 10)));
    if (*p == ',') ++p;
  }
  return sizes;
}

// The time-stamp counter, or the steady clock in nanoseconds where there is
// none; ticks per nanosecond measured once against the steady clock.
std::uint64_t Ticks() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
#endif
}

double TicksPerNanosecond() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const std::uint64_t t0 = Ticks();
  while (Clock::now() - start < std::chrono::milliseconds(200)) {
  }
  const std::uint64_t t1 = Ticks();
  return static_cast<double>(t1 - t0) /
         std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

double CpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// One timed chunk: counter ticks and process CPU nanoseconds.
struct TChunk {
  double ticks = 0, cpu = 0;
};

template <class F>
TChunk TimeChunk(int repeats, F&& work) {
  const double cpu0 = CpuNanoseconds();
  const std::uint64_t t0 = Ticks();
  for (int i = 0; i < repeats; ++i) work();
  const std::uint64_t t1 = Ticks();
  return {static_cast<double>(t1 - t0), CpuNanoseconds() - cpu0};
}

// The fastest of a figure's chunks: on a shared machine a chunk is only
// ever slowed by other work, so the minimum is the figure's own cost.
// Each of the two measures is taken at its own minimum.
struct TBest {
  TChunk best{1e300, 1e300};
  void Take(const TChunk& c) {
    best.ticks = std::min(best.ticks, c.ticks);
    best.cpu = std::min(best.cpu, c.cpu);
  }
};

long double Pairs(std::int32_t n) { return static_cast<long double>(n) * (n - 1) / 2; }

// One force pass at the molecules' present positions, as a step takes it.
void OneForcePass() {
  const std::int32_t n = ConstN;
  TPairScratch& s = PairScratchFor(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    s.X[k] = Atoms[k].X;
    s.Y[k] = Atoms[k].Y;
  }
  long double least = CurrentMinR;
  ForcePass(s, n, TPairLaw::Current(), &least);
}

void PrintPass(const char* pass, const char* scheme, std::int32_t n, int threads, const TBest& b,
               int repeats, double perNs, const char* extra = "") {
  const double pairs = static_cast<double>(Pairs(n)) * repeats;
  std::printf(
      "bench pass=%s scheme=%s n=%d threads=%d tsc_per_pair=%.1f ns_per_pair=%.2f "
      "cpu_ns_per_pair=%.2f%s\n",
      pass, scheme, n, threads, b.best.ticks / pairs, b.best.ticks / perNs / pairs,
      b.best.cpu / pairs, extra);
}

// The energy pass as a cycle meets it: CountEnergies timed inside the
// cycle, its ticks and CPU time added here.
TChunk gEnergyInCycle;
void TimedCountEnergies() {
  const TChunk c = TimeChunk(1, [] { CountEnergies(); });
  gEnergyInCycle.ticks += c.ticks;
  gEnergyInCycle.cpu += c.cpu;
}

// The per-pass figures of one scheme: each round times a chunk of whole
// cycles, of force passes and of energy passes (each after a force pass at
// the same positions, so that it takes the kept potentials as in a cycle),
// and with reference a chunk of the reference's cycles.
void PassFigures(const DravikReference::TScheme& scheme, std::int32_t n, int threads, int rounds,
                 int chunk, bool reference, double perNs) {
  StartRun(n, threads);
  ModelCycle(scheme.fast, &CountEnergies);  // the first cycle takes the tables' pages
  TBest cycle, force, portable, energy, inCycle, plain;
  std::vector<double> ratios, loopRatios;
  const bool pairLoops = X87RowLoopBuilt() && RowLoop() == TRowLoop::X87;
  for (int round = 0; round < rounds; ++round) {
    // One cycle untimed first: the passes timed alone below leave the kept
    // potentials as no cycle does, and the next cycle would compute its
    // energies afresh.
    ModelCycle(scheme.fast, &CountEnergies);
    gEnergyInCycle = {};
    const TChunk c = TimeChunk(chunk, [&] { ModelCycle(scheme.fast, &TimedCountEnergies); });
    cycle.Take(c);
    inCycle.Take(gEnergyInCycle);
    const TChunk f = TimeChunk(chunk, [] { OneForcePass(); });
    force.Take(f);
    if (pairLoops) {
      // The portable row loops on the same positions, for the ratio.
      SetRowLoop(TRowLoop::Portable);
      const TChunk p = TimeChunk(chunk, [] { OneForcePass(); });
      SetRowLoop(TRowLoop::X87);
      portable.Take(p);
      loopRatios.push_back(p.cpu / f.cpu);
    }
    TBest e;
    for (int i = 0; i < chunk; ++i) {
      OneForcePass();
      e.Take(TimeChunk(1, [] { AccountEnergies(); }));
    }
    energy.Take(TChunk{e.best.ticks * chunk, e.best.cpu * chunk});
    if (reference) {
      SetPairThreads(1);
      const TChunk r =
          TimeChunk(1, [&] { ModelCycle(scheme.reference, &DravikReference::CountEnergies); });
      SetPairThreads(threads);
      plain.Take(TChunk{r.ticks * chunk, r.cpu * chunk});
      ratios.push_back(r.cpu * chunk / c.cpu);
    }
  }
  PrintPass("cycle", scheme.name, n, threads, cycle, chunk, perNs);
  PrintPass("force", scheme.name, n, threads, force, chunk, perNs);
  if (pairLoops) {
    char extra[64];
    std::snprintf(extra, sizeof extra, " loop=portable ratio=%.2f", Median(loopRatios));
    PrintPass("force", scheme.name, n, threads, portable, chunk, perNs, extra);
  }
  PrintPass("energy", scheme.name, n, threads, energy, chunk, perNs);
  PrintPass("energy_in_cycle", scheme.name, n, threads, inCycle, chunk, perNs);
  if (reference) {
    char extra[64];
    std::snprintf(extra, sizeof extra, " impl=reference ratio=%.2f", Median(ratios));
    PrintPass("cycle", scheme.name, n, 1, plain, chunk, perNs, extra);
  }
  std::fflush(stdout);
}

// One and two threads on the same chunks, in turn within each round: the
// force pass on the same positions, and whole cycles of the scheme.
void ScalingFigures(const DravikReference::TScheme& scheme, std::int32_t n, int rounds, int chunk,
                    double perNs) {
  StartModelRun(n, 1);
  PutLid();
  ModelCycle(scheme.fast, &CountEnergies);
  const struct {
    const char* pass;
    bool cycle;
  } passes[] = {{"force", false}, {"cycle", true}};
  for (const auto& p : passes) {
    TBest best[2];
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      TChunk c[2];
      for (int t = 0; t < 2; ++t) {
        SetPairThreads(t + 1);
        c[t] = p.cycle ? TimeChunk(chunk, [&] { ModelCycle(scheme.fast, &CountEnergies); })
                       : TimeChunk(chunk, [] { OneForcePass(); });
        best[t].Take(c[t]);
      }
      ratios.push_back(c[0].ticks / c[1].ticks);  // wall time: the threads overlap
    }
    const double pairs = static_cast<double>(Pairs(n)) * chunk;
    std::printf(
        "bench scaling pass=%s scheme=%s n=%d one_ns_per_pair=%.2f two_ns_per_pair=%.2f "
        "speedup=%.2f round_speedup_median=%.2f\n",
        p.pass, scheme.name, n, best[0].best.ticks / perNs / pairs,
        best[1].best.ticks / perNs / pairs, best[0].best.ticks / best[1].best.ticks,
        Median(ratios));
    std::fflush(stdout);
  }
}

// The passes that --instructions counts: callgrind counts inside these
// functions only, so the set-up's passes are left out.
[[gnu::noinline]] void CountedForcePass() { OneForcePass(); }
[[gnu::noinline]] void CountedEnergyPass() { AccountEnergies(); }

// Runs the given passes on one thread: the child that --instructions runs
// under callgrind.
void CountedPasses(const std::string& pass, std::int32_t n, int repeats) {
  StartRun(n, 1);
  ModelCycle(&StepVerlet, &CountEnergies);
  for (int i = 0; i < repeats; ++i) {
    if (pass == "portable") SetRowLoop(TRowLoop::Portable);
    if (pass == "energy") {
      OneForcePass();
      CountedEnergyPass();
    } else {
      CountedForcePass();
    }
  }
}

// Instructions per pair of the force and the energy pass, by callgrind
// counting only inside the pass's function; false where valgrind is not
// installed.
bool PrintInstructions(const char* self, std::int32_t n) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
    std::printf("bench instructions unavailable: valgrind is not installed\n");
    return false;
  }
  const int repeats = 2;
  const struct {
    const char* pass;
    const char* function;
  } passes[] = {{"force", "*CountedForcePass*"},
                {"portable", "*CountedForcePass*"},
                {"energy", "*CountedEnergyPass*"}};
  for (const auto& p : passes) {
    if (std::string(p.pass) == "portable" && !X87RowLoopBuilt()) continue;
    const std::string out = "/tmp/dravik_bench_callgrind." + std::to_string(getpid());
    const std::string command =
        std::string("valgrind --tool=callgrind --collect-atstart=no ") + "--toggle-collect='" +
        p.function + "' --callgrind-out-file=" + out + " '" + self + "' --counted " + p.pass + " " +
        std::to_string(n) + " " + std::to_string(repeats) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::printf("bench instructions unavailable: callgrind failed\n");
      return false;
    }
    std::ifstream file(out);
    std::string line;
    double total = -1;
    while (std::getline(file, line))
      if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
        total = std::atof(line.c_str() + line.find(':') + 1);
    std::remove(out.c_str());
    std::printf("bench instructions pass=%s n=%d threads=1 instructions_per_pair=%.1f\n", p.pass, n,
                total / (static_cast<double>(Pairs(n)) * repeats));
    std::fflush(stdout);
  }
  return true;
}

// The start of one run, in a child process so that its peak memory is its
// own: the set-up, the first cycle and the median of further cycles.
void SetupFigures(const DravikReference::TScheme& scheme, std::int32_t n, int threads, int cycles) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  std::fflush(stdout);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    PrepareSizedRun(n, threads);
    auto t = Clock::now();
    double cpu = CpuNanoseconds();
    InitAtoms();
    const double setup = seconds(t), setupCpu = (CpuNanoseconds() - cpu) / 1e9;
    CurrentCycles = 1;
    CurrentDeltaTime = 0;
    t = Clock::now();
    cpu = CpuNanoseconds();
    ModelCycle(scheme.fast, &CountEnergies);
    const double first = seconds(t), firstCpu = (CpuNanoseconds() - cpu) / 1e9;
    std::vector<double> each, eachCpu;
    for (int c = 0; c < cycles; ++c) {
      t = Clock::now();
      cpu = CpuNanoseconds();
      ModelCycle(scheme.fast, &CountEnergies);
      each.push_back(seconds(t));
      eachCpu.push_back((CpuNanoseconds() - cpu) / 1e9);
    }
    const double figures[7] = {setup,    first,    Median(each),   static_cast<double>(ConstN),
                               setupCpu, firstCpu, Median(eachCpu)};
    const ssize_t written = write(pipeEnds[1], figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 1);
  }
  close(pipeEnds[1]);
  double figures[7] = {};
  const ssize_t got = read(pipeEnds[0], figures, sizeof figures);
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("bench setup scheme=%s n=%d threads=%d failed\n", scheme.name, n, threads);
    return;
  }
  const auto [setup, first, cycle, placed, setupCpu, firstCpu, cycleCpu] = figures;
  const double pairs = static_cast<double>(Pairs(static_cast<std::int32_t>(placed)));
  std::printf(
      "bench setup scheme=%s n=%d threads=%d setup_s=%.3f first_cycle_s=%.3f cycle_s=%.3f "
      "ns_per_pair=%.2f setup_in_cycles=%.2f setup_cpu_s=%.3f first_cycle_cpu_s=%.3f "
      "cycle_cpu_s=%.3f cpu_ns_per_pair=%.2f setup_in_cpu_cycles=%.2f peak_rss_mib=%.0f\n",
      scheme.name, static_cast<std::int32_t>(placed), threads, setup, first, cycle,
      cycle * 1e9 / pairs, (setup + first - cycle) / cycle, setupCpu, firstCpu, cycleCpu,
      cycleCpu * 1e9 / pairs, (setupCpu + firstCpu - cycleCpu) / cycleCpu,
      usage.ru_maxrss / 1024.0);
  std::fflush(stdout);
}

// The state a cycle leaves, as bytes that compare equal only when every
// value has the same bits (80-bit reals by their ten bytes).
std::string StateBytes() {
  std::string bytes;
  const auto real = [&bytes](long double v) {
    bytes.append(reinterpret_cast<const char*>(&v), 10);
  };
  for (std::size_t k = 1; k < Atoms.size(); ++k) {
    const TAtomRec& a = Atoms[k];
    for (long double v : {a.X, a.Y, a.VX, a.VY, a.FX, a.FY, a.NextX, a.NextY, a.NextVX, a.NextVY,
                          a.NextFX, a.NextFY})
      real(v);
    bytes.append(reinterpret_cast<const char*>(&a.FreeSteps), sizeof a.FreeSteps);
  }
  for (long double v : {CurrentMinR, CurrentFullEk, CurrentFullEp, CurrentPhase1Ek, CurrentPhase2Ek,
                        CurrentSpeedSum, CurrentSpeedSquareSum, EpWindowSum})
    real(v);
  for (std::int32_t v : {CurrentPhase1Count, CurrentPhase2Count, CurrentCollisions})
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

void IdentityFigures(const DravikReference::TScheme& scheme, std::int32_t n,
                     const std::vector<int>& threadCounts, int cycles) {
  StartSizedRun(n, 1);
  std::vector<std::string> reference;
  for (int c = 0; c < cycles; ++c) {
    ModelCycle(scheme.reference, &DravikReference::CountEnergies);
    reference.push_back(StateBytes());
  }
  for (int threads : threadCounts) {
    StartSizedRun(n, threads);
    int same = 0;
    for (int c = 0; c < cycles; ++c) {
      ModelCycle(scheme.fast, &CountEnergies);
      same += StateBytes() == reference[static_cast<std::size_t>(c)];
    }
    std::printf("bench identity scheme=%s n=%d threads=%d cycles=%d identical=%s\n", scheme.name,
                ConstN, threads, cycles, same == cycles ? "yes" : "NO");
    std::fflush(stdout);
  }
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
  bool passes = false, scaling = false, instructions = false, setup = false;
  bool cyclesGiven = false, identity = false;
  bool roundsGiven = false;
  int chunk = 1;
  bool views = false;
  std::int32_t windowCycles = 0;
  bool hiddenToo = true;
  std::vector<int> threadCounts = {1, 2};
  if (argc == 5 && std::string(argv[1]) == "--counted") {
    CountedPasses(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--scheme" && hasValue) {
      scheme = argv[++i];
    } else if (arg == "--n" && hasValue) {
      sizes = ParseSizes(argv[++i]);
    } else if (arg == "--cycles" && hasValue) {
      minCycles = std::atoi(argv[++i]);
      cyclesGiven = true;
    } else if (arg == "--rounds" && hasValue) {
      rounds = std::max(1, std::atoi(argv[++i]));
      roundsGiven = true;
    } else if (arg == "--no-hidden") {
      hiddenToo = false;
    } else if (arg == "--window-cycles" && hasValue) {
      windowCycles = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--chunk" && hasValue) {
      chunk = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--passes") {
      passes = true;
    } else if (arg == "--size" && hasValue) {
      vesselSize = std::strtold(argv[++i], nullptr);
    } else if (arg == "--identity") {
      identity = true;
    } else if (arg == "--setup") {
      setup = true;
    } else if (arg == "--lid") {
      withLid = true;
    } else if (arg == "--scaling") {
      scaling = true;
    } else if (arg == "--instructions") {
      instructions = true;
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
                   "                    [--window] [--views] [--window-cycles C] [--no-hidden]\n"
                   "                    [--rounds R] [--lid]\n"
                   "                    [--passes] [--scaling] [--instructions] [--chunk C]\n"
                   "                    [--setup] [--identity] [--size L]\n");
      return 2;
    }
  }

  const bool defaultRun = sizes.empty();
  if (defaultRun) sizes = {1000};
  if (identity) {
    for (const DravikReference::TScheme& s : DravikReference::Schemes) {
      if (scheme != "all" && scheme != s.name) continue;
      for (std::int32_t n : sizes) IdentityFigures(s, n, threadCounts, cyclesGiven ? minCycles : 2);
    }
    return 0;
  }
  if (setup) {
    for (const DravikReference::TScheme& s : DravikReference::Schemes) {
      if (scheme != "all" && scheme != s.name) continue;
      for (int round = 0; round < rounds; ++round)
        for (std::int32_t n : sizes)
          for (int threads : threadCounts) SetupFigures(s, n, threads, cyclesGiven ? minCycles : 3);
    }
    return 0;
  }
  if (passes || scaling || instructions) {
    if (!roundsGiven) rounds = 20;
    const double perNs = TicksPerNanosecond();
    std::printf("bench tsc_per_ns=%.3f\n", perNs);
    for (const DravikReference::TScheme& s : DravikReference::Schemes) {
      if (scheme != "all" && scheme != s.name) continue;
      for (std::int32_t n : sizes) {
        if (passes)
          for (int threads : threadCounts)
            PassFigures(s, n, threads, rounds, chunk, reference && threads == threadCounts[0],
                        perNs);
        if (scaling) ScalingFigures(s, n, rounds, chunk, perNs);
      }
    }
    if (instructions)
      for (std::int32_t n : sizes) PrintInstructions(argv[0], n);
    return 0;
  }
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
          StartRun(n, threadCounts[t]);
          fast = TimeCycles(s.fast, &CountEnergies, minCycles, minSeconds);
          model[t].push_back(fast);
        }
#ifdef DRAVIK_BENCH_WINDOW
        if (window) {
          whole.push_back(WindowCyclesPerSecondWithViews(argc, argv, schemeIndex, n, minSeconds,
                                                         TViewsMode::Hidden, windowCycles));
          wholeRatio.push_back(whole.back() / fast);
        }
        if (views) {
          // The modes in a different order in each round, so that a drift of
          // the machine's load does not favour one of them.
          double rate[3] = {};
          for (int k = 0; k < 3; ++k) {
            const int mode = (k + round) % 3;
            if (mode == static_cast<int>(TViewsMode::Hidden) && !hiddenToo) continue;
            rate[mode] =
                WindowCyclesPerSecondWithViews(argc, argv, schemeIndex, n, minSeconds,
                                               static_cast<TViewsMode>(mode), windowCycles);
          }
          for (int mode = 0; mode < 3; ++mode) {
            viewed[mode].push_back(rate[mode]);
            viewedRatio[mode].push_back(rate[mode] / rate[0]);
          }
        }
#endif
        if (reference) {
          const int threads = PairThreads();
          StartRun(n, 1);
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
          if (mode == static_cast<int>(TViewsMode::Hidden) && !hiddenToo) continue;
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
      std::fflush(stdout);
    }
  }
  // Scaling with the molecule count, for the Verlet scheme.
  if (defaultRun && (scheme == "all" || scheme == "Verlet")) {
    for (std::int32_t n : {250, 500, 2000, 4000}) {
      for (int threads : threadCounts) {
        StartRun(n, threads);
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
