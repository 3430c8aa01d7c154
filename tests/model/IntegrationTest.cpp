/*
 * Drives the integration schemes over small groups of molecules placed by hand and compares the
 * outcome with results known in advance. A test fills the global Atoms, sets CurrentDeltaTime and
 * calls a step, which leaves its result in the Next fields; CommitStep then makes that the current
 * state, so repeated steps must alternate with it. Molecules are placed at rest with zero forces,
 * so interacting ones need their current forces filled in before a run of real steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "tests/model/ModelTestSupport.h"

using namespace DravikCore;

namespace {

class Integration : public DravikTest::ModelTest {};

using TStep = void (*)();
struct TScheme {
  const char* name;
  TStep step;
};
// Test names and failure messages show the scheme's name.
void PrintTo(const TScheme& scheme, std::ostream* os) { *os << scheme.name; }

const TScheme kSchemes[] = {
    {"Verlet", &StepVerlet}, {"RungeKutta", &StepRungeKutta}, {"Euler", &StepEuler}};

// WithParamInterface is mixed in rather than TestWithParam, because ModelTest already brings the
// googletest base class and a second copy would make it ambiguous.
class EveryScheme : public DravikTest::ModelTest, public ::testing::WithParamInterface<TScheme> {
 protected:
  // With unit parameters the potential crosses zero at distance 1 and has its minimum at 2^(1/6),
  // about 1.1225.
  void SetUp() override {
    ModelTest::SetUp();
    ConstR0 = 1;
    ConstU0 = 1;
    ConstM = 1;
  }
  // The current forces, as the initial configuration would leave them.
  static void ComputeCurrentForces() {
    // Cleared first because the loop below accumulates with +=.
    for (std::int32_t k = 1; k <= ConstN; ++k) Atoms[k].FX = Atoms[k].FY = 0;
    for (std::int32_t k = 1; k <= ConstN; ++k)
      for (std::int32_t j = 1; j <= ConstN; ++j) {
        // A molecule paired with itself has r = 0 and would divide by zero.
        if (j == k) continue;
        const long double dx = Atoms[k].X - Atoms[j].X, dy = Atoms[k].Y - Atoms[j].Y;
        const long double r = std::sqrt(dx * dx + dy * dy);
        // dx / r is a component of the unit vector from j towards k, so a positive PairForce
        // pushes k away from j.
        Atoms[k].FX += PairForce(r) * dx / r;
        Atoms[k].FY += PairForce(r) * dy / r;
      }
  }
};

TEST_P(EveryScheme, ZeroStepMovesNothing) {
  PlaceMolecules({{1, 1}, {2.2L, 1.1L}, {1.5L, 2.3L}});
  Atoms[1].VX = 0.3L;
  Atoms[2].VY = -0.7L;
  ComputeCurrentForces();
  CurrentDeltaTime = 0;
  GetParam().step();
  for (std::int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(Atoms[k].NextX, Atoms[k].X);
    EXPECT_EQ(Atoms[k].NextY, Atoms[k].Y);
    EXPECT_EQ(Atoms[k].NextVX, Atoms[k].VX);
    EXPECT_EQ(Atoms[k].NextVY, Atoms[k].VY);
  }
}

// The six distances are 3, 1.25, 5, 3.25, 4 and about 4.07. The least belongs to molecules 1 and
// 3, and 1.25 squared is exact in binary, so equality can be demanded.
TEST_P(EveryScheme, LeastDistanceOfThePairPass) {
  PlaceMolecules({{0, 0}, {3, 0}, {0, 1.25L}, {3, 4}});
  ComputeCurrentForces();
  CurrentDeltaTime = 0;
  GetParam().step();
  EXPECT_EQ(CurrentMinR, 1.25L);
}

TEST_P(EveryScheme, LoneMoleculeMovesStraight) {
  PlaceMolecules({{1, 2}});
  Atoms[1].VX = 0.5L;
  Atoms[1].VY = -0.25L;
  CurrentDeltaTime = 2;
  GetParam().step();
  EXPECT_EQ(CurrentMinR, NoPairDistance);
  EXPECT_EQ(Atoms[1].NextX, 2);
  EXPECT_EQ(Atoms[1].NextY, 1.5L);
  EXPECT_EQ(Atoms[1].NextVX, 0.5L);
}

// The rounded d is not exactly the zero of the force, hence a tolerance instead of equality after
// the 100 steps.
TEST_P(EveryScheme, PairAtTheMinimumStaysPut) {
  const long double d = std::pow(2.0L, 1.0L / 6);
  PlaceMolecules({{5, 5}, {5 + d, 5}});
  ComputeCurrentForces();
  CurrentDeltaTime = 1e-3L;
  for (int i = 0; i < 100; ++i) {
    GetParam().step();
    CommitStep();
  }
  EXPECT_NEAR(static_cast<double>(Atoms[2].X - Atoms[1].X - d), 0.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(Atoms[1].VX), 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Schemes, EveryScheme, ::testing::ValuesIn(kSchemes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Integration, VerletForcesAreEqualAndOpposite) {
  ConstR0 = 1;
  ConstU0 = 1;
  ConstM = 1;
  PlaceMolecules({{0, 0}, {1.1L, 0.2L}, {0.3L, 1.2L}, {2, 2}, {1.4L, 1.3L}});
  // A zero step keeps the molecules where they were placed, so NextFX and NextFY are the forces of
  // this very arrangement.
  CurrentDeltaTime = 0;
  StepVerlet();
  long double sx = 0, sy = 0, scale = 0;
  for (std::int32_t k = 1; k <= ConstN; ++k) {
    sx += Atoms[k].NextFX;
    sy += Atoms[k].NextFY;
    scale += std::fabs(Atoms[k].NextFX);
  }
  // The bound is finer than double precision resolves (about 2.2e-16), so it relies on a wider
  // long double.
  EXPECT_LT(std::fabs(sx), scale * 1e-17L);
  EXPECT_LT(std::fabs(sy), scale * 1e-17L);
}

TEST_F(Integration, CommitCopiesTheNextStateOnly) {
  PlaceMolecules({{1, 2}});
  TAtomRec& a = Atoms[1];
  a.FreeSteps = 42;
  // Six different values, so that a field copied to the wrong place shows.
  a.NextX = 3, a.NextY = 4, a.NextVX = 5, a.NextVY = 6, a.NextFX = 7, a.NextFY = 8;
  CommitStep();
  EXPECT_EQ(a.X, 3);
  EXPECT_EQ(a.Y, 4);
  EXPECT_EQ(a.VX, 5);
  EXPECT_EQ(a.VY, 6);
  EXPECT_EQ(a.FX, 7);
  EXPECT_EQ(a.FY, 8);
  EXPECT_EQ(a.NextX, 3);
  EXPECT_EQ(a.FreeSteps, 42);
}

// The commit keeps the square of the step's largest displacement, whichever
// molecule and direction it is, and nothing but that.
TEST_F(Integration, CommitKeepsTheLargestDisplacementOfTheStep) {
  PlaceMolecules({{1, 1}, {5, 5}, {9, 9}});
  const long double moves[][2] = {{0.5L, 0}, {-3, 4}, {0, -2}};  // lengths 0.5, 5, 2
  for (std::int32_t k = 1; k <= 3; ++k) {
    Atoms[k].NextX = Atoms[k].X + moves[k - 1][0];
    Atoms[k].NextY = Atoms[k].Y + moves[k - 1][1];
  }
  CurrentMaxShiftSquare = 1e30L;  // the previous step's, replaced
  CommitStep();
  EXPECT_EQ(CurrentMaxShiftSquare, 25);

  CommitStep();  // the next state again: nothing moved
  EXPECT_EQ(CurrentMaxShiftSquare, 0);

  // Comparisons with NaN are false, so molecule 2 must neither become the maximum nor hide
  // molecule 3, whose shift of 1 gives 1.
  Atoms[2].NextX = std::numeric_limits<long double>::quiet_NaN();
  Atoms[3].NextY = Atoms[3].Y + 1;
  CommitStep();
  EXPECT_EQ(CurrentMaxShiftSquare, 1) << "a NaN is left to the escape test";
}

// Order of accuracy on a smooth problem: two molecules released at rest
// outside the minimum oscillate; the error at a fixed time against a very
// fine solution must fall by 4 when the step halves for the second-order
// schemes, and by 2 for Euler.
class Convergence : public DravikTest::ModelTest {
 protected:
  // Each call starts from a reset model, so runs with different steps share nothing. The forces
  // are set by hand: at 1.3 the pair attracts, f is negative, and -f pulls molecule 1 to the
  // right, towards molecule 2.
  long double SeparationAt(TStep step, long double dt, long double t) {
    ResetModel();
    ConstR0 = 1;
    ConstU0 = 1;
    ConstM = 1;
    PlaceMolecules({{10, 10}, {11.3L, 10}});
    const long double f = PairForce(1.3L);
    Atoms[1].FX = -f;
    Atoms[2].FX = f;
    CurrentDeltaTime = dt;
    // Rounded, not truncated: 1/100 is inexact in binary, and a quotient just under 200 would lose
    // a step.
    const long steps = std::lround(static_cast<double>(t / dt));
    for (long i = 0; i < steps; ++i) {
      step();
      CommitStep();
    }
    return Atoms[2].X - Atoms[1].X;
  }
  // An error proportional to dt^p shrinks by 2^p when the step halves, so the logarithm gives p: a
  // ratio of 4 gives 2. The reference step is 100 times finer than the finer of the two measured,
  // which keeps its own error negligible.
  double Order(TStep step) {
    const long double t = 2, exact = SeparationAt(&StepVerlet, 1.0L / 20000, t);
    const long double e1 = std::fabs(SeparationAt(step, 1.0L / 100, t) - exact);
    const long double e2 = std::fabs(SeparationAt(step, 1.0L / 200, t) - exact);
    return std::log2(static_cast<double>(e1 / e2));
  }
};

TEST_F(Convergence, RungeKuttaIsSecondOrderAndEulerFirst) {
  EXPECT_NEAR(Order(&StepRungeKutta), 2.0, 0.15);
  EXPECT_NEAR(Order(&StepVerlet), 2.0, 0.15);
  EXPECT_NEAR(Order(&StepEuler), 1.0, 0.15);
}

}  // namespace
