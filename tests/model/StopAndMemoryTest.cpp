// A stop request abandons the set-up or a pass and leaves the model as
// before; a run that needs more memory than the process can get is refused
// before anything is allocated.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/MemoryLimits.h"
#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;
using DravikBase::TMemoryLimits;
using DravikTest::SameBits;

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;

// The state a stopped call must leave as it found it.
struct TState {
  TAtom atoms;
  std::int32_t n, phase1, phase2;
  std::int64_t side;
  long double reals[8];

  static TState Take() {
    return {Atoms,
            ConstN,
            CurrentPhase1Count,
            CurrentPhase2Count,
            Square.Side(),
            {CurrentMinR, CurrentFullEk, CurrentFullEp, CurrentSpeedSum, StartFullE, EpWindowSum,
             CurrentPhase1Ek, CurrentPhase2Ek}};
  }
};

::testing::AssertionResult Same(const TState& a, const TState& b) {
  if (a.n != b.n || a.side != b.side || a.phase1 != b.phase1 || a.phase2 != b.phase2 ||
      a.atoms.size() != b.atoms.size())
    return ::testing::AssertionFailure() << "counts or sizes differ";
  for (int i = 0; i < 8; ++i)
    if (!SameBits(a.reals[i], b.reals[i])) return ::testing::AssertionFailure() << "real #" << i;
  for (std::size_t k = 0; k < a.atoms.size(); ++k) {
    const TAtomRec& p = a.atoms[k];
    const TAtomRec& q = b.atoms[k];
    const long double pv[] = {p.X,     p.Y,     p.VX,     p.VY,     p.FX,     p.FY,
                              p.NextX, p.NextY, p.NextVX, p.NextVY, p.NextFX, p.NextFY};
    const long double qv[] = {q.X,     q.Y,     q.VX,     q.VY,     q.FX,     q.FY,
                              q.NextX, q.NextY, q.NextVX, q.NextVY, q.NextFX, q.NextFY};
    for (int f = 0; f < 12; ++f)
      if (!SameBits(pv[f], qv[f]))
        return ::testing::AssertionFailure() << "molecule " << k << " field " << f;
    if (p.FreeSteps != q.FreeSteps)
      return ::testing::AssertionFailure() << "molecule " << k << " FreeSteps";
  }
  return ::testing::AssertionSuccess();
}

class StopRequest : public DravikTest::ModelTest {
 protected:
  // A run of n molecules after one whole cycle.
  static void RunOneCycle(std::int32_t n) {
    DravikTest::SetWindowDefaults();
    ConstN = n;
    SeedRandom(3);
    InitAtoms();
    CurrentCycles = 1;
    CurrentDeltaTime = 0;
    StepVerlet();
    CountEnergies();
    CommitStep();
    CurrentDeltaTime = StartDeltaTime;
    ++CurrentCycles;
  }
};

// A stop seen inside a pass: the routine leaves by EStopped, and the cycle
// is put back by DiscardStep, on every thread count.
TEST_F(StopRequest, AStoppedStepOrAccountingLeavesTheLastCompleteCycle) {
  for (int threads : {1, 2, 4}) {
    SetPairThreads(threads);
    for (auto step : {&StepVerlet, &StepRungeKutta, &StepEuler}) {
      ResetModel();
      RunOneCycle(200);
      const TState before = TState::Take();

      RequestStop();
      EXPECT_THROW(step(), EStopped) << threads;
      DiscardStep();
      EXPECT_TRUE(Same(before, TState::Take())) << "stopped in the step, " << threads << " threads";

      ClearStopRequest();
      step();
      RequestStop();
      EXPECT_THROW(CountEnergies(), EStopped);
      DiscardStep();
      EXPECT_TRUE(Same(before, TState::Take()))
          << "stopped in the accounting, " << threads << " threads";

      // The request gone, the same cycle runs as if nothing had happened.
      ClearStopRequest();
      step();
      CountEnergies();
    }
  }
}

TEST_F(StopRequest, AStoppedSetUpLeavesThePreviousRun) {
  RunOneCycle(200);
  const TState before = TState::Take();
  ConstN = 5000;
  SquareCount = 77;
  RequestStop();
  EXPECT_THROW(InitAtoms(), EStopped);
  // The count is the old run's again; the grid is the old one.
  EXPECT_TRUE(Same(before, TState::Take()));
}

// A stop from another thread while a pass of a large run is under way ends
// the pass well before it would end by itself (tens of seconds here).
TEST_F(StopRequest, AStopFromAnotherThreadEndsALongSetUp) {
  RunOneCycle(200);
  const TState before = TState::Take();
  ConstN = 20000;
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RequestStop();
  });
  EXPECT_THROW(InitAtoms(), EStopped);
  stopper.join();
  EXPECT_TRUE(Same(before, TState::Take()));
}

class MemoryCheck : public DravikTest::ModelTest {
 protected:
  static void Limit(const TMemoryLimits& limits) {
    DravikBase::SetMemoryLimitsProvider([limits] { return limits; });
  }
};

TEST(MemoryLimits, TheLeastHeadroomLessAMarginIsAffordable) {
  struct Case {
    const char* name;
    TMemoryLimits limits;
    long double least;  // before the margin
  };
  const Case cases[] = {
      {"available only", {.Available = 8 * GiB}, 8.0L * GiB},
      {"cgroup limit less its use",
       {.Available = 20 * GiB, .CgroupLimit = 300 * MiB, .CgroupUsage = 20 * MiB},
       280.0L * MiB},
      {"address space less the mapped",
       {.Available = 20 * GiB, .AddressSpaceLimit = 4 * GiB, .AddressSpaceUsed = 3 * GiB},
       1.0L * GiB},
      {"data segment less the used",
       {.Available = 20 * GiB, .DataLimit = 2 * GiB, .DataUsed = 512 * MiB},
       1.5L * GiB},
      {"a limit already exceeded",
       {.Available = 20 * GiB, .CgroupLimit = 100 * MiB, .CgroupUsage = 200 * MiB},
       0},
  };
  for (const Case& c : cases) {
    const long double want = std::max(c.least - c.least / 8 - 32.0L * MiB, 0.0L);
    EXPECT_EQ(DravikBase::AffordableBytes(c.limits), want) << c.name;
  }
  EXPECT_GT(DravikBase::AffordableBytes({}), 1e30L) << "nothing known, nothing limited";
  EXPECT_TRUE(DravikBase::ReadMemoryLimits().Available.has_value()) << "this system's MemAvailable";
}

// Runs the machine could not hold are refused before anything is allocated,
// and the run before them stays as it was.
TEST_F(MemoryCheck, ARunBeyondTheLimitsIsRefusedAndThePreviousRunKept) {
  struct Case {
    const char* name;
    TMemoryLimits limits;
    std::int32_t n;
    std::int32_t squareCount;
  };
  const Case cases[] = {
      // Each array alone is under half of a 24 GiB machine; together they are not.
      {"60 million molecules, 20 GiB available", {.Available = 20 * GiB}, 60000000, 30},
      {"a 400 MB grid in a 300 MB cgroup",
       {.Available = 20 * GiB, .CgroupLimit = 300 * MiB, .CgroupUsage = 10 * MiB},
       10,
       20000},
      {"an address-space limit",
       {.Available = 20 * GiB, .AddressSpaceLimit = 2 * GiB, .AddressSpaceUsed = 1 * GiB},
       3000000,
       30},
      {"a data-segment limit",
       {.Available = 20 * GiB, .DataLimit = 1 * GiB, .DataUsed = 100 * MiB},
       3000000,
       30},
  };
  for (const Case& c : cases) {
    ResetModel();
    DravikTest::SetWindowDefaults();
    ConstN = 200;
    InitAtoms();
    const TState before = TState::Take();
    Limit(c.limits);
    ConstN = c.n;
    SquareCount = c.squareCount;
    try {
      InitAtoms();
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const DravikBase::EOutOfMemory& e) {
      EXPECT_STREQ(e.what(), "Out of memory");
    }
    SquareCount = 30;
    EXPECT_TRUE(Same(before, TState::Take())) << c.name;
  }
}

// Just enough for the run, or for the run without its optional tables,
// runs; a little less is refused.
TEST_F(MemoryCheck, TheNeedIsSummedOnceAndTheOptionalTablesGiveWayFirst) {
  DravikTest::SetWindowDefaults();
  const std::int32_t n = 4000;  // the letter П keeps 4000
  ConstN = n;
  const std::int64_t side = SquareCount + 2;
  const long double full = RunMemoryNeed(n, side);
  // Affordable is the headroom less an eighth and 32 MiB.
  const auto availableFor = [](long double bytes) {
    return static_cast<std::uint64_t>((bytes + 32.0L * MiB) * 8 / 7) + 4096;
  };
  Limit({.Available = availableFor(full)});
  EXPECT_NO_THROW(InitAtoms());
  ConstN = n;
  Limit({.Available = availableFor(full) - 64 * MiB});  // the pair tables alone are 128 MB
  EXPECT_NO_THROW(InitAtoms()) << "without the optional tables";
  // Without them (the pair potentials and the kept triangle), less than
  // what is left is refused.
  const long double lean = full - 2.0L * n * (n - 1) / 2 * sizeof(long double);
  ConstN = n;
  Limit({.Available = availableFor(lean)});
  EXPECT_NO_THROW(InitAtoms()) << "just enough without the optional tables";
  ConstN = n;
  Limit({.Available = availableFor(lean - 1 * MiB)});
  EXPECT_THROW(InitAtoms(), DravikBase::EOutOfMemory);
}

}  // namespace
