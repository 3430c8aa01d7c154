// The fast pair passes against the plain reference, bit for bit, over runs
// of many cycles for every scheme and for the walls and surface in between.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "base/MemoryLimits.h"
#include "model/PairScratch.h"
#include "reference/ModelCycle.h"
#include "reference/ReferenceModel.h"
#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;
using DravikTest::SameBits;

// Test names and failure messages show the scheme's name.
namespace DravikReference {
void PrintTo(const TScheme& scheme, std::ostream* os) { *os << scheme.name; }
}  // namespace DravikReference

namespace {

class InitialState : public DravikTest::ModelTest {};

struct TSnapshot {
  TAtom atoms;
  std::vector<long double> reals;
  std::vector<std::int32_t> ints;

  static TSnapshot Take() {
    return {Atoms,
            {CurrentMinR, CurrentFullEk, CurrentFullEp, CurrentPhase1Ek, CurrentPhase2Ek,
             CurrentSpeedSum, CurrentSpeedSquareSum, CurrentFullEl, CurrentLength, EpWindowSum,
             EpWindowTotal, LengthWindowSum, LengthWindowTotal, StartDeltaEk, CurrentDeltaTime},
            {ConstN, CurrentPhase1Count, CurrentPhase2Count, CurrentCollisions, CurrentError,
             CurrentCycles}};
  }
  void Restore() const {
    Atoms = atoms;
    CurrentMinR = reals[0];
    CurrentFullEk = reals[1];
    CurrentFullEp = reals[2];
    CurrentPhase1Ek = reals[3];
    CurrentPhase2Ek = reals[4];
    CurrentSpeedSum = reals[5];
    CurrentSpeedSquareSum = reals[6];
    CurrentFullEl = reals[7];
    CurrentLength = reals[8];
    EpWindowSum = reals[9];
    EpWindowTotal = reals[10];
    LengthWindowSum = reals[11];
    LengthWindowTotal = reals[12];
    StartDeltaEk = reals[13];
    CurrentDeltaTime = reals[14];
    ConstN = ints[0];
    CurrentPhase1Count = ints[1];
    CurrentPhase2Count = ints[2];
    CurrentCollisions = ints[3];
    CurrentError = ints[4];
    CurrentCycles = ints[5];
  }
};

::testing::AssertionResult Identical(const TSnapshot& a, const TSnapshot& b) {
  if (a.ints != b.ints) return ::testing::AssertionFailure() << "integer state differs";
  for (std::size_t i = 0; i < a.reals.size(); ++i)
    if (!SameBits(a.reals[i], b.reals[i]))
      return ::testing::AssertionFailure() << "real #" << i << " differs";
  for (std::size_t k = 1; k < a.atoms.size(); ++k) {
    const TAtomRec& p = a.atoms[k];
    const TAtomRec& q = b.atoms[k];
    const long double pv[] = {p.X,     p.Y,     p.VX,     p.VY,     p.FX,     p.FY,
                              p.NextX, p.NextY, p.NextVX, p.NextVY, p.NextFX, p.NextFY};
    const long double qv[] = {q.X,     q.Y,     q.VX,     q.VY,     q.FX,     q.FY,
                              q.NextX, q.NextY, q.NextVX, q.NextVY, q.NextFX, q.NextFY};
    for (int f = 0; f < 12; ++f)
      if (!SameBits(pv[f], qv[f]))
        return ::testing::AssertionFailure() << "molecule " << k << " field " << f << " differs";
    if (p.FreeSteps != q.FreeSteps)
      return ::testing::AssertionFailure() << "molecule " << k << " FreeSteps differs";
  }
  return ::testing::AssertionSuccess();
}

using DravikReference::ModelCycle;
using DravikReference::TScheme;

class ReferenceIdentity : public DravikTest::ModelTest,
                          public ::testing::WithParamInterface<TScheme> {
 protected:
  // Runs the fast model on one and on two threads and the reference, from
  // the same start, and compares them after every cycle.
  void CompareRuns(int cycles) {
    SeedRandom(12345);
    InitAtoms();
    CurrentDeltaTime = 0;
    CurrentCycles = 1;
    const TSnapshot start = TSnapshot::Take();

    std::vector<TSnapshot> fast[2];
    for (int threads : {1, 2}) {
      SetPairThreads(threads);
      start.Restore();
      for (int c = 0; c < cycles; ++c) {
        ModelCycle(GetParam().fast, &CountEnergies);
        fast[threads - 1].push_back(TSnapshot::Take());
      }
    }
    start.Restore();
    for (int c = 0; c < cycles; ++c) {
      ModelCycle(GetParam().reference, &DravikReference::CountEnergies);
      const TSnapshot reference = TSnapshot::Take();
      ASSERT_TRUE(Identical(fast[0][c], reference)) << "one thread, cycle " << c + 1;
      ASSERT_TRUE(Identical(fast[1][c], reference)) << "two threads, cycle " << c + 1;
    }
  }
};

TEST_P(ReferenceIdentity, SmallHotBlockWithWallsAndSupply) {
  DravikTest::SetWindowDefaults();
  ConstN = 200;  // large enough to share the pair passes between two threads
  StartFormKind = 0;
  StartFullEk = 20;      // hot enough to reach the walls and evaporate
  StartDeltaEk = 0.01L;  // and heated at every hit
  StartMaxEl = 1;
  StartDeltaTime = 2e-12L;
  CompareRuns(620);  // past the first 600-cycle window
  EXPECT_GT(CurrentCollisions, 0);
  EXPECT_NE(EpWindowTotal, 0);
}

TEST_P(ReferenceIdentity, DefaultLetterP) {
  DravikTest::SetWindowDefaults();
  CompareRuns(4);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ReferenceIdentity, ::testing::ValuesIn(DravikReference::Schemes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitialState, InitialForcesMatchTheReference) {
  DravikTest::SetWindowDefaults();
  SeedRandom(7);
  InitAtoms();
  const TSnapshot fast = TSnapshot::Take();
  DravikReference::InitialForces();
  for (auto& a : Atoms) a.FreeSteps = 0;
  CurrentCycles = 1;  // no window completes
  DravikReference::CountEnergies();
  CurrentCycles = 0;
  EpWindowSum = 0;
  EXPECT_TRUE(Identical(fast, TSnapshot::Take()));
}

// Every thread count shares the pair passes in its own way (other bands and
// tiles for the force pass, taken by whichever thread is free, other shares
// of molecules for the energy pass); each must give the reference's bits,
// whatever the machine's number of cores. Sizes: the smallest shared count,
// the default count, and a count whose bands are wider than the default's.
TEST_F(InitialState, EveryThreadCountMatchesTheReference) {
  for (std::int32_t n : {128, 1000, 2200}) {
    ResetModel();
    DravikTest::SetWindowDefaults();
    ConstN = n;
    StartFormKind = 0;
    StartFullEk = 20;
    StartDeltaTime = 2e-12L;
    SeedRandom(99);
    InitAtoms();
    CurrentDeltaTime = 0;
    CurrentCycles = 1;
    const TSnapshot start = TSnapshot::Take();
    std::vector<TSnapshot> reference;
    for (const TScheme& scheme : DravikReference::Schemes) {
      ModelCycle(scheme.reference, &DravikReference::CountEnergies);
      reference.push_back(TSnapshot::Take());
    }
    for (int threads : {1, 2, 3, 4, 7, 8}) {
      SetPairThreads(threads);
      start.Restore();
      for (std::size_t c = 0; c < std::size(DravikReference::Schemes); ++c) {
        ModelCycle(DravikReference::Schemes[c].fast, &CountEnergies);
        ASSERT_TRUE(Identical(TSnapshot::Take(), reference[c]))
            << threads << " threads, n " << ConstN << ", " << DravikReference::Schemes[c].name;
      }
    }
  }
}

}  // namespace

namespace {

// The energy accounting may take the potentials the last force pass kept,
// and the sums of their rows; a molecule moved since, or a new pair law,
// must make it compute afresh what they touch. The force pass sums the rows
// as each thread count shares it out, so every count must match.
class KeptPotentials : public DravikTest::ModelTest {};

TEST_F(KeptPotentials, AMovedMoleculeOrANewLawIsComputedAfresh) {
  struct Case {
    const char* name;
    void (*change)();
  };
  const Case cases[] = {
      {"unchanged", [] {}},
      {"one molecule moved", [] { Atoms[7].X += 1e-9L; }},
      {"the last molecule moved", [] { Atoms[ConstN].Y -= 1e-9L; }},
      {"every molecule moved",
       [] {
         for (auto& a : Atoms) a.Y = a.Y * 1.001L;
       }},
      {"a new energy parameter", [] { ConstU0 *= 2; }},
      {"a new distance parameter", [] { ConstR0 *= 1.01L; }},
  };
  for (const Case& c : cases) {
    for (int threads : {1, 2, 3, 8}) {
      SetPairThreads(threads);
      ResetModel();
      DravikTest::SetWindowDefaults();
      ConstN = 200;
      StartFormKind = 0;
      SeedRandom(5);
      InitAtoms();
      CurrentCycles = 1;
      CurrentDeltaTime = 1e-13L;
      StepVerlet();
      CommitStep();
      c.change();
      const TSnapshot before = TSnapshot::Take();
      CountEnergies();
      const TSnapshot fast = TSnapshot::Take();
      before.Restore();
      DravikReference::CountEnergies();
      EXPECT_TRUE(Identical(fast, TSnapshot::Take())) << c.name << ", threads " << threads;
    }
  }
}

}  // namespace

namespace {

// A run keeps the pair tables the memory has room for: the lower triangle
// and the kept potentials, the kept potentials alone (what tens of
// thousands of molecules get), or neither. The memory is made to have room
// for just one choice, and each must give the reference's bits, cycle by
// cycle, with the walls moving molecules between the passes, on every
// thread count. 2200 molecules run the one-thread pass in tiles, as long
// runs do.
class PairTables : public DravikTest::ModelTest {};

TEST_F(PairTables, EveryChoiceMatchesTheReference) {
  struct Case {
    const char* name;
    TPairTables tables;
  };
  const Case cases[] = {{"all tables", TPairTables::All},
                        {"kept potentials alone", TPairTables::Potentials},
                        {"no table", TPairTables::None}};
  struct Size {
    std::int32_t n;
    int cycles;
  };
  for (const Size size : {Size{200, 40}, Size{2200, 2}}) {
    for (const Case& c : cases) {
      for (const TScheme& scheme : DravikReference::Schemes) {
        ResetModel();
        DravikTest::SetWindowDefaults();
        ConstN = size.n;
        StartFormKind = 0;
        StartFullEk = 20;  // hot: the walls move molecules from the first cycles on
        StartDeltaTime = 2e-12L;
        // Room for this choice and not for the one before it.
        const long double need = RunMemoryNeed(size.n, SquareCount + 2) -
                                 PairScratchBytes(size.n, TPairTables::All) +
                                 PairScratchBytes(size.n, c.tables);
        const auto available =
            static_cast<std::uint64_t>((need + 32.0L * 1024 * 1024) * 8 / 7) + 4096;
        DravikBase::SetMemoryLimitsProvider(
            [available] { return DravikBase::TMemoryLimits{.Available = available}; });
        SeedRandom(31);
        InitAtoms();
        const TPairScratch& s = PairScratchFor(ConstN);
        ASSERT_EQ(s.PairU != nullptr, c.tables == TPairTables::All) << c.name;
        ASSERT_EQ(s.Cache.U != nullptr, c.tables != TPairTables::None) << c.name;
        CurrentDeltaTime = 0;
        CurrentCycles = 1;
        const TSnapshot start = TSnapshot::Take();
        std::vector<TSnapshot> reference;
        for (int cycle = 0; cycle < size.cycles; ++cycle) {
          ModelCycle(scheme.reference, &DravikReference::CountEnergies);
          reference.push_back(TSnapshot::Take());
        }
        if (size.cycles > 10) {
          EXPECT_GT(CurrentCollisions, 0) << "the walls moved no molecule";
        }
        for (int threads : {1, 2, 3, 4, 7, 8}) {
          SetPairThreads(threads);
          start.Restore();
          for (int cycle = 0; cycle < size.cycles; ++cycle) {
            ModelCycle(scheme.fast, &CountEnergies);
            ASSERT_TRUE(Identical(TSnapshot::Take(), reference[cycle]))
                << c.name << ", n " << ConstN << ", " << scheme.name << ", " << threads
                << " threads, cycle " << cycle + 1;
          }
        }
      }
    }
  }
}

}  // namespace
