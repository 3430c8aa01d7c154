#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "model/DravikCore.h"
#include "run/TimeStepControl.h"
#include "tests/run/FakeWindow.h"

using DravikBase::EFloatError;

namespace {

using namespace DravikCore;
using DravikRun::ComputeDeltaTime;
using DravikRun::StepRefDistance;
using DravikRun::ValidateStepKindParam;
using DravikRunTest::TFakeWindow;

TEST(ValidateStepKindParam, BringsTheParameterIntoItsBounds) {
  const long double lower = 0.001L;
  const struct {
    const char* name;
    long double in, out;
  } cases[] = {
      {"below the lower bound", 0.0001L, lower},
      {"just below the lower bound", std::nextafter(lower, 0.0L), lower},
      {"the lower bound", lower, lower},
      {"zero", 0.0L, lower},
      {"negative", -5.0L, lower},
      {"inside", 1.0L, 1.0L},
      {"the upper bound", 1e6L, 1e6L},
      {"just above the upper bound: back to the lower bound", std::nextafter(1e6L, 2e6L), lower},
      {"far above: back to the lower bound", 2e6L, lower},
  };
  for (const auto& c : cases) {
    StartStepKindParam = c.in;
    ValidateStepKindParam();
    EXPECT_EQ(StartStepKindParam, c.out) << c.name;
  }
}

class ComputeDeltaTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModel();
    StartDeltaTime = 1e-13L;
    ConstN = 1000;
    ConstU0 = 2.7613e-14L;
    StartStepKindParam = 1;
    StartFullEk = 0.2L;
    CurrentFullEk = 0.2L * 1000 * 2.7613e-14L;
  }
  long double Step(std::int32_t kind, long double minR, bool limiter = false) {
    StartStepKind = kind;
    CurrentMinR = minR;
    window.checks[DravikBase::TControl::ViewStartDeltaTimeCheckBox] = limiter;
    // Flags left by earlier code are not this computation's errors.
    std::feraiseexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID);
    ComputeDeltaTime(window);
    return CurrentDeltaTime;
  }
  TFakeWindow window;
};

TEST_F(ComputeDeltaTimeTest, BasePolicyIgnoresDistanceAndLimiter) {
  for (long double minR : {1e-9L, 3e-8L, 1e-6L}) {
    EXPECT_EQ(Step(0, minR), StartDeltaTime);
    EXPECT_EQ(Step(0, minR, true), StartDeltaTime);
  }
}

TEST_F(ComputeDeltaTimeTest, AdaptivePolicyScalesWithTheSquareOfTheDistance) {
  // At the reference distance the step is the base step, to the last bit.
  EXPECT_EQ(Step(1, StepRefDistance), StartDeltaTime);
  EXPECT_EQ(Step(1, 3e-8L), StartDeltaTime);
  EXPECT_NEAR(Step(1, 1.5e-8L) / StartDeltaTime, 0.25L, 1e-17L);
  EXPECT_NEAR(Step(1, 6e-8L) / StartDeltaTime, 4.0L, 1e-17L);
  // The limiter cuts a larger step back to the base step and leaves a
  // smaller one alone.
  EXPECT_EQ(Step(1, 6e-8L, true), StartDeltaTime);
  EXPECT_NEAR(Step(1, 1.5e-8L, true) / StartDeltaTime, 0.25L, 1e-17L);
}

TEST_F(ComputeDeltaTimeTest, EvaluationOrdersOfTheTwoDistancePolicies) {
  // With a tiny base step the orders show: the adaptive policy forms
  // r^2 * base first, which underflows to 0 here; the heuristic policy forms
  // r^2 / ref^2 first and keeps a denormal step.
  StartDeltaTime = 1e-4935L;
  EXPECT_EQ(Step(1, 1e-10L), 0.0L);
  EXPECT_GT(Step(2, 1e-10L), 0.0L);
}

TEST_F(ComputeDeltaTimeTest, HeuristicPolicy) {
  const long double adaptive =
      (6e-8L * 6e-8L / (StepRefDistance * StepRefDistance)) * StartDeltaTime;
  // Parameter above the start energy (the shipped texts): the adaptive step.
  EXPECT_EQ(Step(2, 6e-8L), adaptive);

  // Parameter at or below the start energy: divided by the kinetic energy
  // per molecule in units of U0; twice the energy gives half the step.
  StartStepKindParam = 0.1L;
  CurrentFullEk = 0.5L * ConstN * ConstU0;
  EXPECT_NEAR(Step(2, 6e-8L) / adaptive, 2.0L, 1e-17L);
  CurrentFullEk = 1.0L * ConstN * ConstU0;
  EXPECT_NEAR(Step(2, 6e-8L) / adaptive, 1.0L, 1e-17L);
  StartStepKindParam = StartFullEk;  // equal counts as "not above"
  CurrentFullEk = 2.0L * ConstN * ConstU0;
  EXPECT_NEAR(Step(2, 6e-8L) / adaptive, 0.5L, 1e-17L);
  EXPECT_EQ(Step(2, 6e-8L, true), StartDeltaTime);
}

TEST_F(ComputeDeltaTimeTest, HeuristicPolicyWithoutKineticEnergyFails) {
  StartStepKindParam = 0.1L;
  CurrentFullEk = 0;
  CurrentDeltaTime = 5e-14L;
  try {
    Step(2, 3e-8L);
    ADD_FAILURE() << "no error";
  } catch (const EFloatError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
  EXPECT_EQ(CurrentDeltaTime, 5e-14L);
}

TEST_F(ComputeDeltaTimeTest, UnknownPolicyKeepsTheStepButStillLimits) {
  for (std::int32_t kind : {-1, 3, 100}) {
    CurrentDeltaTime = 4e-13L;
    EXPECT_EQ(Step(kind, 3e-8L), 4e-13L);
    EXPECT_EQ(Step(kind, 3e-8L, true), StartDeltaTime);
  }
}

TEST_F(ComputeDeltaTimeTest, ReadsTheLimiterAtEveryCall) {
  Step(1, 6e-8L);
  Step(1, 6e-8L);
  EXPECT_EQ(window.Entries("read ViewStartDeltaTimeCheckBox").size(), 2u);
}

}  // namespace
