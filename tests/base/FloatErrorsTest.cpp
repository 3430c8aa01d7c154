#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "base/FloatErrors.h"

using namespace DravikBase;

namespace {

// Inputs the optimiser cannot see through.
volatile long double gOne = 1.0L;
volatile long double gZero = 0.0L;
volatile long double gHuge = 1e4000L;
volatile long double gTiny = 1e-4000L;

std::string MessageOf(auto&& f) {
  try {
    FloatChecked(f);
  } catch (const EFloatError& e) {
    return e.what();
  }
  return "";
}

TEST(FloatErrors, EachConditionHasItsMessage) {
  EXPECT_EQ(MessageOf([] { return gOne / gZero; }), "Floating point division by zero");
  EXPECT_EQ(MessageOf([] { return gZero / gZero; }), "Invalid floating point operation");
  EXPECT_EQ(MessageOf([] { return gHuge * gHuge; }), "Floating point overflow");
  EXPECT_EQ(MessageOf([] { return gTiny * gTiny; }), "");  // underflow is silent
  EXPECT_EQ(MessageOf([] { return gOne / 3; }), "");       // so is inexact
}

// A division whose result is only used after the test must still be seen by
// it: the optimiser may otherwise move the division past the flag test.
TEST(FloatErrors, BarrierKeepsTheDivisionBeforeTheTest) {
  ClearFloatFlags();
  const long double q = gOne / gZero;
  FloatBarrier(q);
  EXPECT_THROW(CheckFloatFlags(), EFloatError);
  EXPECT_EQ(q, std::numeric_limits<long double>::infinity());
}

TEST(FloatErrors, CascadeReportsTheCause) {
  // 1/0 gives an infinity, and infinity - infinity is then invalid: the
  // division is what the user must hear about.
  EXPECT_EQ(MessageOf([] {
              const long double inf = gOne / gZero;
              return inf - inf;
            }),
            "Floating point division by zero");
}

TEST(FloatErrors, CheckingClearsTheFlags) {
  ClearFloatFlags();
  std::feraiseexcept(FE_INVALID);
  EXPECT_THROW(CheckFloatFlags(), EFloatError);
  EXPECT_NO_THROW(CheckFloatFlags());
}

TEST(FloatErrors, RoundingIsTiesToEvenAndNeverWraps) {
  struct Case {
    long double x;
    std::int32_t expected;
  };
  const Case cases[] = {{2.5L, 2},
                        {3.5L, 4},
                        {-2.5L, -2},
                        {0.5L, 0},
                        {1.5L, 2},
                        {-0.49L, 0},
                        {2147483647.0L, 2147483647},
                        {-2147483648.0L, -2147483647 - 1},
                        {2147483647.4L, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInt32(c.x), c.expected) << static_cast<double>(c.x);

  for (long double bad : {3e9L, -3e9L, 2147483647.5L, std::numeric_limits<long double>::infinity(),
                          std::numeric_limits<long double>::quiet_NaN()}) {
    ClearFloatFlags();
    EXPECT_THROW(RoundToInt32(bad), EFloatError) << static_cast<double>(bad);
  }
  ClearFloatFlags();
  EXPECT_EQ(RoundToInt64(9e18L), 9000000000000000000LL);
  EXPECT_THROW(RoundToInt64(1e19L), EFloatError);
}

TEST(FloatErrors, RoundingAnInfinityFromADivisionReportsTheDivision) {
  ClearFloatFlags();
  try {
    RoundToInt32(gOne / gZero);
    FAIL();
  } catch (const EFloatError& e) {
    EXPECT_STREQ(e.what(), "Floating point division by zero");
  }
}

}  // namespace
