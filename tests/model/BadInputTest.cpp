// Every parameter a user can type either runs or ends in an error message;
// none crashes, hangs, wraps an integer or writes outside the arrays, and the
// model stays usable afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;

namespace {

class BadInput : public DravikTest::ModelTest {};

const char* const kInvalid = "Invalid floating point operation";
const char* const kDivide = "Floating point division by zero";
const char* const kMemory = "Out of memory";

struct TBadInput {
  const char* name;
  // Runs after the defaults and the count of 40 are in place, so a row changes only what it names.
  std::function<void()> set;
  const char* message;
};

// An empty result means that nothing was thrown. An exception not derived from std::exception
// passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Set-up followed by two cycles, so a bad value that gets past InitAtoms still has to pass through
// the step, the energies, the walls and the surface.
void ModelCycle() {
  InitAtoms();
  CurrentCycles = 1;
  CurrentDeltaTime = StartDeltaTime;
  for (int i = 0; i < 2; ++i) {
    StepVerlet();
    CountEnergies();
    CommitStep();
    CheckWalls();
    MeasureSurface();
  }
}

TEST_F(BadInput, BadParametersEndInAnError) {
  const TBadInput cases[] = {
      {"zero lattice coefficient", [] { ConstC = 0; }, kInvalid},
      {"negative lattice coefficient", [] { ConstC = -1.125L; }, kInvalid},
      {"zero r0", [] { ConstR0 = 0; }, kInvalid},
      {"negative r0", [] { ConstR0 = -4e-8L; }, kInvalid},
      {"negative count", [] { ConstN = -5; }, kInvalid},
      {"negative count, rectangle",
       [] {
         ConstN = -5;
         StartFormKind = 0;
       },
       kInvalid},
      {"largest count", [] { ConstN = 2147483647; }, kMemory},
      {"count whose rectangle overflows",
       [] {
         ConstN = 2147483647;
         StartFormKind = 0;
       },
       kInvalid},
      {"large count refused before allocating",
       [] {
         ConstN = 2000000000;
         StartFormKind = 0;
       },
       kMemory},
      {"grid the machine cannot hold", [] { SquareCount = 2147483000; }, kMemory},
      {"vessel of size 0", [] { ConstL = 0; }, kDivide},
      {"vessel of 2 or more", [] { ConstL = 2.5L; }, kInvalid},
      {"vessel so small 2m+1 overflows", [] { ConstL = 5e-10L; }, kInvalid},
      {"no such shape", [] { StartFormKind = 2; }, kInvalid},
      {"negative start energy", [] { StartFullEk = -1; }, kInvalid},
      {"infinite vessel", [] { ConstL = std::numeric_limits<long double>::infinity(); }, kInvalid},
  };
  for (const TBadInput& c : cases) {
    // Clears what the previous row left, including a set-up or cycle broken off halfway by an
    // exception.
    ResetModel();
    DravikTest::SetWindowDefaults();
    // A small count keeps each run short. It must come before set(), which may replace it, as the
    // rows with a count of -5 do.
    ConstN = 40;
    c.set();
    EXPECT_EQ(ErrorOf(ModelCycle), c.message) << c.name;
    // The process is alive and the next run works.
    ResetModel();
    DravikTest::SetWindowDefaults();
    ConstN = 40;
    EXPECT_EQ(ErrorOf(ModelCycle), "") << "after " << c.name;
  }
}

TEST_F(BadInput, WallSupplyBelowMinusOneIsAnError) {
  DravikTest::SetWindowDefaults();
  ConstN = 40;
  StartDeltaEk = -3;
  StartMaxEl = 1000;
  // Must precede the placement below, which needs the molecules to exist. CheckWalls is then
  // called without a step, so the position is still the one given.
  InitAtoms();
  Atoms[5].X = ConstL * 1.5L;  // a hit is certain
  EXPECT_EQ(ErrorOf(CheckWalls), kInvalid);
}

// Two molecules at one point have distance 0, by which the forces and the potential would divide.
TEST_F(BadInput, CoincidentMoleculesInAStepAreAnError) {
  ConstR0 = 1, ConstU0 = 1, ConstM = 1;
  PlaceMolecules({{1, 1}, {1, 1}});
  // With no time passing, a step cannot move the pair apart before the division.
  CurrentDeltaTime = 0;
  EXPECT_EQ(ErrorOf(StepVerlet), kDivide);
  EXPECT_EQ(ErrorOf(StepEuler), kDivide);
  EXPECT_EQ(ErrorOf(CountEnergies), kDivide);
}

TEST_F(BadInput, SurfaceWithANegativeOrTinyGridStaysInside) {
  DravikTest::SetWindowDefaults();
  ConstN = 40;
  // With so few grid cells there is no surface to measure: the call must succeed and report length
  // 0, even for a negative count.
  for (std::int32_t count : {-5, -1, 0, 1}) {
    SquareCount = count;
    InitAtoms();
    CurrentCycles = 1;
    EXPECT_EQ(ErrorOf(MeasureSurface), "") << count;
    EXPECT_EQ(CurrentLength, 0) << count;
  }
}

}  // namespace
