// The force pass's row loops, the x87 ones where built and the portable
// ones, against the plain reference: forces, kept pair potentials and the
// least distance, bit for bit, on every thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/ForcePasses.h"
#include "model/PairLaw.h"
#include "model/PairScratch.h"
#include "reference/ReferenceModel.h"
#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;
using DravikTest::SameBits;

namespace {

class RowLoops : public DravikTest::ModelTest {
 protected:
  void TearDown() override {
    SetRowLoop(TRowLoop::X87);
    DravikTest::ModelTest::TearDown();
  }

  static std::vector<TRowLoop> Loops() {
    std::vector<TRowLoop> loops = {TRowLoop::Portable};
    if (X87RowLoopBuilt()) loops.push_back(TRowLoop::X87);
    return loops;
  }

  // The molecules of the letter П as a run starts, moved a little at random
  // so that no two distances repeat the lattice's.
  static void PlaceLetter(std::int32_t n) {
    DravikTest::SetWindowDefaults();
    ConstN = n;
    SeedRandom(77);
    InitAtoms();  // the shape may place a few molecules fewer than asked
    for (std::int32_t k = 1; k <= ConstN; ++k) {
      Atoms[k].X += ConstR0 * 1e-3L * std::sin(k * 1.7L);
      Atoms[k].Y += ConstR0 * 1e-3L * std::cos(k * 2.3L);
    }
  }

  // A lattice of n molecules in which every fourth has a partner at a
  // distance from one to a few thousand places of the last bit (and one
  // exactly a place away in x only): the near-coincident pairs whose forces
  // are the largest a pass meets.
  static void PlaceNearPairs(std::int32_t n) {
    PlaceLetter(n);
    for (std::int32_t k = 4; k <= ConstN; k += 4) {
      const long double x = Atoms[k - 1].X;
      const long double y = Atoms[k - 1].Y;
      long double nx = x, ny = y;
      for (std::int32_t step = 0; step < 1 + k * 7; ++step) nx = std::nextafter(nx, 1e10L);
      if (k % 8 == 0) ny = std::nextafter(ny, -1e10L);
      Atoms[k].X = nx;
      Atoms[k].Y = ny;
    }
  }

  // The least pair distance of the molecules now placed, as a pass takes it.
  static long double LeastDistance() {
    long double least = std::numeric_limits<long double>::infinity();
    for (std::int32_t k = 1; k <= ConstN; ++k)
      for (std::int32_t j = k + 1; j <= ConstN; ++j)
        least = std::fmin(least, PairDistance(Atoms[k].X - Atoms[j].X, Atoms[k].Y - Atoms[j].Y));
    return least;
  }

  // One force pass with the chosen loops and threads, checked against the
  // reference forces, the single-pair potential of every pair, and the
  // least of start and every distance.
  static ::testing::AssertionResult PassMatches(long double start) {
    DravikReference::InitialForces();
    DravikBase::ClearFloatFlags();
    long double least = start;
    AtomForces(&TAtomRec::X, &TAtomRec::Y, &TAtomRec::NextFX, &TAtomRec::NextFY, &least);
    const std::int32_t n = ConstN;
    for (std::int32_t k = 1; k <= n; ++k) {
      if (!SameBits(Atoms[k].NextFX, Atoms[k].FX) || !SameBits(Atoms[k].NextFY, Atoms[k].FY))
        return ::testing::AssertionFailure() << "force of molecule " << k << " differs";
    }
    const TPairScratch& s = PairScratchFor(n);
    const TPotentialCache& cache = s.Cache;
    if (cache.U == nullptr || !cache.Filled)
      return ::testing::AssertionFailure() << "no potentials kept";
    for (std::int32_t k = 1; k <= n; ++k) {
      for (std::int32_t j = k + 1; j <= n; ++j) {
        const long double u =
            PairPotential(PairDistance(Atoms[k].X - Atoms[j].X, Atoms[k].Y - Atoms[j].Y));
        if (!SameBits(cache.U[UpperIndex(n, k, j)], u))
          return ::testing::AssertionFailure() << "kept potential of " << k << ", " << j;
      }
    }
    const long double expected = std::fmin(start, LeastDistance());
    if (!SameBits(least, expected))
      return ::testing::AssertionFailure() << "least " << least << ", expected " << expected;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(RowLoops, ForcesPotentialsAndLeastMatchTheReferenceOnEveryThreadCount) {
  struct Case {
    const char* name;
    void (*place)(std::int32_t);
  };
  const Case cases[] = {{"letter", &PlaceLetter}, {"near-coincident pairs", &PlaceNearPairs}};
  for (const Case& c : cases) {
    c.place(160);
    for (TRowLoop loop : Loops()) {
      SetRowLoop(loop);
      for (int threads : {1, 2, 3, 4, 7, 8}) {
        SetPairThreads(threads);
        EXPECT_TRUE(PassMatches(std::numeric_limits<long double>::infinity()))
            << c.name << ", " << (loop == TRowLoop::X87 ? "x87" : "portable") << " loops, "
            << threads << " threads";
      }
    }
  }
}

// The least distance around its edges: a start equal to the least pair
// distance, one place of the 80-bit format above it (below the double
// bound, which only the exact comparison tells apart) and below it, and
// values that no pair distance reaches.
TEST_F(RowLoops, TheLeastDistanceAtItsEdges) {
  PlaceNearPairs(120);
  const long double d = LeastDistance();
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double starts[] = {d,  std::nextafter(d, inf), std::nextafter(d, 0.0L), 0, 0x1p1100L,
                                inf};
  for (TRowLoop loop : Loops()) {
    SetRowLoop(loop);
    for (int threads : {1, 2}) {
      SetPairThreads(threads);
      for (long double start : starts)
        EXPECT_TRUE(PassMatches(start)) << "start " << start << ", threads " << threads;
    }
  }
}

// A new least distance found in the same row after another that lies
// within half a double place above it: the double bound that the last
// least left must still send the new one to the exact comparison. The pair
// (1, 2) at 1 + 3 places of the 80-bit format comes first, its nearest
// double is 1, and the pair (1, 3) at 1 + 1 place lies between the two.
TEST_F(RowLoops, ANewLeastJustBelowTheLastOneIsTaken) {
  const long double place = 0x1p-63L;
  PlaceMolecules({{0, 0}, {1 + 3 * place, 0}, {-(1 + place), 0}});
  for (TRowLoop loop : Loops()) {
    SetRowLoop(loop);
    SetPairThreads(1);
    EXPECT_TRUE(PassMatches(std::numeric_limits<long double>::infinity()));
  }
}

// Positions whose 80-bit values have no exact double pair (too large, or so
// small that the low half would lose bits) send the pass to the portable
// loops, with the same results.
TEST_F(RowLoops, PositionsWithoutAnExactDoubleSplitStillMatch) {
  const long double odd[] = {0x1p1001L, 0x1.0000000000000001p-1030L};
  for (long double x : odd) {
    PlaceLetter(100);
    Atoms[50].X = x;
    Atoms[50].Y = x;
    for (TRowLoop loop : Loops()) {
      SetRowLoop(loop);
      SetPairThreads(2);
      EXPECT_TRUE(PassMatches(1e300L)) << "position " << x;
    }
  }
}

}  // namespace
