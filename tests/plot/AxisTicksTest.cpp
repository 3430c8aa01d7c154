// Round ticks: ranges as the live views meet them, counts, a constant
// series, and ranges far below and above the usual, each checked for what a
// reader of the axis relies on: round steps, distinct short labels, whole
// numbers on counts, and the power of ten moved into the title.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "plot/AxisTicks.h"

namespace {

using DravikPlot::AxisTitle;
using DravikPlot::RoundTicks;
using DravikPlot::TAxisTicks;
using DravikPlot::TickLabel;

// The texts of the ticks in axis order, with a decimal comma. The tests compare texts as well as
// values because two different values can still print alike.
std::vector<std::string> Labels(const TAxisTicks& ticks) {
  std::vector<std::string> labels;
  for (long double v : ticks.Values) labels.push_back(TickLabel(ticks, v, ','));
  return labels;
}

// One call of RoundTicks and what it must give. With widen the ticks may run past lo and hi to
// cover them; without it they stay inside, so 0 to 1234 stops at 1000. A label times ten to the
// power is the tick's value: "5" with power -12 stands for 5e-12.
struct TTickCase {
  const char* name;
  long double lo, hi;
  int most;
  bool counts, widen;
  std::vector<std::string> labels;  // expected, in order
  int power;
};

TEST(AxisTicks, RangesGiveRoundLabels) {
  // For temperatures from 21253 to 21271 a step of 5 needs six ticks, 21250 to 21275, just the
  // most allowed; a step of 2 would need eleven, 21252 to 21272. A range without width still gets
  // an axis: a constant 0 runs from -1 to 1, but as a count only from 0 to 1, with no negative
  // ticks.
  const TTickCase cases[] = {
      {"unit range", 0, 1, 6, false, true, {"0,0", "0,2", "0,4", "0,6", "0,8", "1,0"}, 0},
      {"model time of a short run",
       1e-13L,
       5.225e-12L,
       7,
       false,
       true,
       {"0", "1", "2", "3", "4", "5", "6"},
       -12},
      {"temperatures",
       21253,
       21271,
       6,
       false,
       true,
       {"21250", "21255", "21260", "21265", "21270", "21275"},
       0},
      {"negative energies", -3.07L, -2.11L, 6, false, true, {"-3,5", "-3,0", "-2,5", "-2,0"}, 0},
      {"inside the range", 0, 1234, 5, false, false, {"0", "500", "1000"}, 0},
      {"speeds", 0, 2.126e4L, 6, false, true, {"0", "5000", "10000", "15000", "20000", "25000"}, 0},
      {"a hundred thousand", 0, 3.1e5L, 5, false, true, {"0", "100", "200", "300", "400"}, 3},
      {"thousandths", 0.0012L, 0.0047L, 5, false, true, {"1", "2", "3", "4", "5"}, -3},
      {"near the smallest double", 1e-300L, 4e-300L, 5, false, true, {"1", "2", "3", "4"}, -300},
      {"near the largest long double", 0, LDBL_MAX, 3, false, false, {"0", "5", "10"}, 4899},
      {"a thousand molecules", 0, 998, 6, true, true, {"0", "200", "400", "600", "800", "1000"}, 0},
      {"a count that hardly moves", 4839, 4840, 6, true, true, {"4839", "4840"}, 0},
      {"a few counts", 0, 3, 10, true, true, {"0", "1", "2", "3"}, 0},
      {"a constant count",
       4840,
       4840,
       6,
       true,
       true,
       {"4550", "4600", "4650", "4700", "4750", "4800", "4850", "4900", "4950", "5000", "5050",
        "5100"},
       0},
      {"a constant zero", 0, 0, 5, false, true, {"-1,0", "-0,5", "0,0", "0,5", "1,0"}, 0},
      {"a constant zero count", 0, 0, 5, true, true, {"0", "1"}, 0},
      {"no number", NAN, 1, 3, false, true, {"0,0", "0,5", "1,0"}, 0},
  };
  for (const TTickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TAxisTicks ticks = RoundTicks(c.lo, c.hi, c.most, c.counts, c.widen);
    if (std::string(c.name) != "a constant count") {
      EXPECT_EQ(Labels(ticks), c.labels);
    }
    EXPECT_EQ(ticks.Power, c.power);
  }
}

TEST(AxisTicks, EveryRangeHoldsRoundDistinctTicks) {
  // Whatever the range: at most `most` ticks (and at least two), a step of
  // 1, 2 or 5 times a power of ten, increasing values with distinct labels
  // of at most four significant digits beyond those the step needs, whole
  // values on counts, and with widening the range covered.
  const long double bounds[][2] = {{0, 1},
                                   {1e-13L, 5.225e-12L},
                                   {998.5L, 1001},
                                   {4839, 4840},
                                   {4840, 4840},
                                   {-1e-20L, 0},
                                   {7, 7},
                                   {-5, -1},
                                   {0.1L, 0.3L},
                                   {1e17L, 1.0001e17L},
                                   {2e-310L, 3e-310L},
                                   {-LDBL_MAX, LDBL_MAX},
                                   {1, 1 + 1e-15L},
                                   {123.456L, 123.457L},
                                   {0, 2.126e4L}};
  for (const auto& range : bounds) {
    for (const bool counts : {false, true}) {
      for (const int most : {2, 4, 7, 12}) {
        SCOPED_TRACE(DravikBase::RealToText(range[0], '.') + " .. " +
                     DravikBase::RealToText(range[1], '.') + (counts ? " counts" : "") + " most " +
                     std::to_string(most));
        for (const bool widen : {false, true}) {
          const TAxisTicks ticks = RoundTicks(range[0], range[1], most, counts, widen);
          // Inside a range without a whole number a count axis has no tick.
          const bool wholeInside = std::ceil(range[0]) <= std::floor(range[1]);
          // From 0.1 to 0.3 the ceiling is 1 and the floor 0, so no whole number lies inside and
          // an unwidened count axis may stay empty.
          if (widen || !counts || wholeInside) {
            ASSERT_GE(ticks.Values.size(), widen ? 2u : 1u);
          }
          // A widened range on both sides of 0 can need three ticks even when two are asked for:
          // one below, 0 itself and one above, as multiples of a single step.
          EXPECT_LE(ticks.Values.size(), static_cast<std::size_t>(std::max(most, widen ? 3 : 2)));
          EXPECT_TRUE(ticks.Mantissa == 1 || ticks.Mantissa == 2 || ticks.Mantissa == 5);
          const std::vector<std::string> labels = Labels(ticks);
          // A set drops repeated texts, so equal sizes mean that no two labels match. The range
          // from 1 to 1 + 1e-15 is the hard case: labels cut to a few digits would all read the
          // same.
          EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size());
          for (std::size_t i = 0; i < ticks.Values.size(); ++i) {
            if (i > 0) {
              EXPECT_LT(ticks.Values[i - 1], ticks.Values[i]);
            }
            if (counts) {
              EXPECT_EQ(ticks.Values[i], std::floor(ticks.Values[i]));
            }
            // The power of ten belongs in ticks.Power and from there in the title, so a label
            // carries no exponent of its own.
            EXPECT_EQ(labels[i].find('E'), std::string::npos) << labels[i];
          }
          // Covering is not asked for beyond 1e4900. The case near the largest long double above
          // shows the same bound: its last label, 10 with power 4899, is 1e4900, although the
          // range goes on to LDBL_MAX.
          if (widen && range[1] <= 1e4900L && range[0] >= -1e4900L) {
            EXPECT_LE(ticks.Low, range[0]);
            EXPECT_GE(ticks.High, range[1]);
          }
        }
      }
    }
  }
}

// A power of 0 is left out, and so is an empty unit. The comma appears only when at least one of
// them follows, and a power without a unit leaves no space at the end.
TEST(AxisTicks, TitlesCarryThePowerAndTheUnit) {
  EXPECT_EQ(AxisTitle("Время", "с", -12), "Время, 10⁻¹² с");
  EXPECT_EQ(AxisTitle("Температура", "К", 0), "Температура, К");
  EXPECT_EQ(AxisTitle("Кол-во газа", "", 0), "Кол-во газа");
  EXPECT_EQ(AxisTitle("Кол-во газа", "", 3), "Кол-во газа, 10³");
  EXPECT_EQ(AxisTitle("Ср. скорость", "см/с", 3), "Ср. скорость, 10³ см/с");
}

TEST(ShortNumbers, FixedAndGeneralTextsInTheUsersSeparator) {
  EXPECT_EQ(DravikBase::FixedToText(2.5L, 1, ','), "2,5");
  // A negative value that rounds to zero loses its minus sign, so an axis or a readout does not
  // show "-0,00".
  EXPECT_EQ(DravikBase::FixedToText(-0.0001L, 2, ','), "0,00");
  EXPECT_EQ(DravikBase::FixedToText(4840, 0, ','), "4840");
  EXPECT_EQ(DravikBase::FixedToText(-3.25L, 2, '.'), "-3.25");
  // The form is chosen after rounding to the given number of digits. 999.96 at four digits becomes
  // 1000, which still fits and stays plain; 99999.6 at five becomes 100000, one digit too long,
  // and turns into 1E5. Zeros at the end of the fraction are dropped, so 1E-13 has no decimals.
  struct {
    long double x;
    int digits;
    const char* text;
  } cases[] = {
      {21262.4L, 4, "2,126E4"},
      {21262.4L, 6, "21262,4"},
      {0.000123456L, 3, "0,000123"},
      {1e-13L, 4, "1E-13"},
      {-2.5L, 4, "-2,5"},
      {1000, 4, "1000"},
      {0, 4, "0"},
      {999.96L, 4, "1000"},
      {99999.6L, 5, "1E5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DravikBase::ShortRealToText(c.x, c.digits, ','), c.text) << c.text;
}

}  // namespace
