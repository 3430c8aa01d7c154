// Axis arithmetic: the start minimum, bounds and their options, label values
// and the mapping of values to pixels.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/FloatErrors.h"
#include "base/TextConvert.h"
#include "plot/PlotAxis.h"
#include "plot/RunRecord.h"

namespace {

using namespace DravikPlot;
using DravikBase::EFloatError;
using DravikBase::TFloatFault;

constexpr long double Inf = std::numeric_limits<long double>::infinity();

// Runs f and returns the fault carried by the EFloatError it throws. If nothing is thrown,
// ADD_FAILURE has already failed the test, so the Invalid returned afterwards cannot make a check
// for Invalid pass. Exceptions of other types go through to the caller.
TFloatFault FaultOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EFloatError& e) {
    return e.Fault();
  }
  ADD_FAILURE() << "no floating-point error";
  return TFloatFault::Invalid;
}

TEST(AxisBounds, StartMinimumIsTheExtendedValueNearestTo1E4932) {
  // Least significant byte first: eight bytes of mantissa, then the sign and exponent word 0x7FFE,
  // the highest exponent a finite extended value can have.
  const std::array<std::uint8_t, ValueBytes> expected = {0xCD, 0xF6, 0x7E, 0x5C, 0xA9,
                                                         0xB2, 0x2C, 0xD7, 0xFE, 0x7F};
  EXPECT_EQ(EncodeExtended(StartMinimum), expected);
  EXPECT_EQ(DravikBase::RealToText(StartMinimum, ','), "1E4932");
}

TEST(AxisBounds, FoundFromZeroAndTheStartMinimum) {
  const struct {
    const char* name;
    // The 99 and -99 stand outside the expected bounds, so a search that read element 0 would
    // return them and fail the case.
    std::vector<long double> column;  // element 0 is not part of it
    long double min, max;
  } cases[] = {
      {"no row", {99}, StartMinimum, 0},
      {"positive values", {99, 3, 1, 2}, 1, 3},
      {"negative values keep the maximum at 0", {99, -3, -1, -2}, -3, 0},
      {"one row", {-99, 5}, 5, 5},
      {"infinities", {0, -Inf, 1, Inf}, -Inf, Inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count excludes element 0: {99} gives 0 rows, and the bounds stay at StartMinimum and 0.
    const TAxisBounds b = FindBounds(c.column, std::int32_t(c.column.size()) - 1);
    EXPECT_EQ(b.Min, c.min);
    EXPECT_EQ(b.Max, c.max);
  }
}

TEST(AxisBounds, NaNInAColumnIsAnInvalidOperation) {
  // The NaN stands between ordinary values, so it must be noticed in the middle of the scan and
  // not just at an end.
  const std::vector<long double> column = {0, 1, std::numeric_limits<long double>::quiet_NaN(), 2};
  EXPECT_EQ(FaultOf([&] { FindBounds(column, 3); }), TFloatFault::Invalid);
}

TEST(AxisBounds, OptionsApplyUpperThenLower) {
  // Found bounds 1 and 3 (values 1..3).
  const struct {
    int upper, lower;
    long double min, max;
  } cases[] = {
      {UpperMaximum, LowerMinimum, 1, 3},
      {UpperZero, LowerMinimum, 1, 0},  // mirrored axis
      {UpperDoubleMaximum, LowerMinimum, 1, 6},
      {UpperMaximum, LowerZero, 0, 3},
      {UpperMaximum, LowerMinusMaximum, -3, 3},
      {UpperDoubleMaximum, LowerMinusMaximum, -6, 6},  // negated after doubling
      {UpperZero, LowerMinusMaximum, 0, 0},
      {UpperZero, LowerZero, 0, 0},
      {-1, 3, 1, 3},  // no selection: bounds as found
      {7, -1, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "upper " << c.upper << " lower " << c.lower);
    // ApplyBoundOptions changes the bounds in place, so each case starts from a fresh 1 and 3.
    TAxisBounds b{1, 3};
    ApplyBoundOptions(b, c.upper, c.lower);
    EXPECT_EQ(b.Min, c.min);
    EXPECT_EQ(b.Max, c.max);
  }
}

TEST(AxisBounds, DoubleMaximumBeyondTheRangeIsAnOverflow) {
  // Doubling gives about 1.33 times LDBL_MAX, which no finite long double can hold.
  TAxisBounds b{0, LDBL_MAX / 1.5L};
  EXPECT_EQ(FaultOf([&] { ApplyBoundOptions(b, UpperDoubleMaximum, LowerMinimum); }),
            TFloatFault::Overflow);
  // Halving and doubling change just the exponent, so the result is exactly LDBL_MAX: the largest
  // maximum that can still be doubled. Its negation is in range too.
  TAxisBounds fits{0, LDBL_MAX / 2};
  ApplyBoundOptions(fits, UpperDoubleMaximum, LowerMinusMaximum);
  EXPECT_EQ(fits.Max, LDBL_MAX);
  EXPECT_EQ(fits.Min, -LDBL_MAX);
}

TEST(AxisLabels, ValuesAndTheirTexts) {
  const struct {
    const char* name;
    long double lo, hi;
    // Label k of q equal steps from lo to hi, so the value is lo + (hi - lo) * k / q. For 5..0
    // with k = 1 and q = 2 that is 5 - 2.5 = 2.5.
    int k, q;
    const char* text;
  } cases[] = {
      {"0..7, first", 0, 7, 1, 7, "1"},
      {"0..7, sixth", 0, 7, 6, 7, "6"},
      {"0..1, middle", 0, 1, 1, 2, "0,5"},
      {"-8..8, middle", -8, 8, 1, 2, "0"},
      {"mirrored 5..0, middle", 5, 0, 1, 2, "2,5"},
      // An empty file: 1E4932 at the bottom, 0 at the top; the products
      // leave the range on the way, the values do not.
      {"no row, middle", StartMinimum, 0, 1, 2, "5E4931"},
      {"no row, second", StartMinimum, 0, 2, 7, "7,14285714285714E4931"},
      {"no row, sixth", StartMinimum, 0, 6, 7, "1,42857142857143E4931"},
      {"whole range, middle", -LDBL_MAX, LDBL_MAX, 1, 2, "0"},
      {"infinite top", 0, Inf, 3, 7, "INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DravikBase::RealToText(AxisLabelValue(c.lo, c.hi, c.k, c.q), ','), c.text);
  }
}

TEST(AxisLabels, LargeIntermediatesGiveTheRoundingsOfAnUnboundedExponent) {
  // Scaled by 2^-4000 nothing overflows; the label of the scaled bounds,
  // scaled back, must be the label of the bounds.
  const long double scale = std::ldexp(1.0L, 4000);
  // The bounds have opposite signs and lie 1.2 times LDBL_MAX apart, so their plain difference
  // overflows. Dividing by a power of two changes no mantissa bit, which is why the labels can be
  // compared for exact equality.
  const long double lo = 0.3L * LDBL_MAX, hi = -0.9L * LDBL_MAX;
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    const long double small = AxisLabelValue(lo / scale, hi / scale, k, 7);
    EXPECT_EQ(AxisLabelValue(lo, hi, k, 7), small * scale);
  }
}

TEST(AxisLabels, InfinitiesWithoutAValueAreInvalid) {
  // The middle between -Inf and Inf would need a sum of opposite infinities, which has no value.
  // With one infinite bound, as in "infinite top" above, the label is simply INF.
  EXPECT_EQ(FaultOf([] { AxisLabelValue(-Inf, Inf, 1, 2); }), TFloatFault::Invalid);
}

TEST(AxisMap, PixelsRoundToNearestWithTiesToEven) {
  // Exact halves: a value v maps to v / 2.
  const TAxisMap half(0, 2, 1);
  const struct {
    long double value, pixel;
  } ties[] = {{1, 0}, {3, 2}, {5, 2}, {7, 4}, {-1, 0}, {-3, -2}, {2.2L, 1}, {2.9L, 1}};
  for (const auto& c : ties) EXPECT_EQ(half.Pixel(c.value), c.pixel) << c.value;
  const TAxisMap x(0, 2000, 1000);
  EXPECT_EQ(x.Pixel(0), 0);
  EXPECT_EQ(x.Pixel(2000), 1000);
  EXPECT_EQ(x.Pixel(1998.9L), 999);
  const TAxisMap y(-7, 7, 700);
  EXPECT_EQ(y.Pixel(0), 350);
}

TEST(AxisMap, AxesWithoutAUsableSpanMapNothing) {
  EXPECT_FALSE(TAxisMap(3, 3, 1000).Valid());
  // Negative zero compares equal to zero, so this span is empty although the bits of the bounds
  // differ.
  EXPECT_FALSE(TAxisMap(0, -0.0L, 1000).Valid());
  EXPECT_FALSE(TAxisMap(0, Inf, 1000).Valid());
  EXPECT_FALSE(TAxisMap(-Inf, 0, 700).Valid());
  EXPECT_TRUE(TAxisMap(1, 0, 700).Valid());  // mirrored
}

TEST(AxisMap, SpanBeyondTheRangeStillMaps) {
  // The span is twice LDBL_MAX and cannot be held as a long double. LDBL_MAX / 2 lies three
  // quarters of the way up, hence pixel 750.
  const TAxisMap map(-LDBL_MAX, LDBL_MAX, 1000);
  ASSERT_TRUE(map.Valid());
  EXPECT_EQ(map.Pixel(-LDBL_MAX), 0);
  EXPECT_EQ(map.Pixel(0), 500);
  EXPECT_EQ(map.Pixel(LDBL_MAX), 1000);
  EXPECT_EQ(map.Pixel(LDBL_MAX / 2), 750);
}

TEST(AxisMap, FarPointsMapFarOnTheirSide) {
  const struct {
    const char* name;
    long double lo, hi, value;
    bool positive;
  } cases[] = {
      {"tiny span", 0, 1e-4000L, 1e4000L, true},
      {"tiny span, below", 0, 1e-4000L, -1e4000L, false},
      {"mirrored tiny span", 1e-4000L, 0, 1e4000L, false},
      {"difference beyond the range", -LDBL_MAX / 2, -LDBL_MAX / 2 + 1e4915L, LDBL_MAX, true},
      {"infinite value", 0, 1, Inf, true},
      {"negative infinite value", 0, 1, -Inf, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TAxisMap map(c.lo, c.hi, 1000);
    const long double p = map.Pixel(c.value);
    EXPECT_FALSE(std::isnan(p));
    // The exact pixel may itself be out of range, as 1e4000 over a span of 1e-4000 is. So the test
    // asks for a large magnitude, infinity included, with the right sign and no NaN, which is what
    // clipping needs.
    EXPECT_GT(std::fabs(p), 1e18L);
    EXPECT_EQ(p > 0, c.positive);
  }
}

}  // namespace
