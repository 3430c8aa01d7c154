// One axis of a plot: the bounds found in a column, the bound options, the
// values of the axis labels and the mapping of values to pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace DravikPlot {

/// 1E4932, where the search for a minimum starts: the 80-bit value with
/// biased exponent 7FFE and significand D72CB2A95C7EF6CD. Beyond the range of
/// a 64-bit double, so the minimum of an empty column stays far above any
/// data and its label reads "1E4932".
inline constexpr long double StartMinimum = 1E4932L;

/// The bound options of the radio groups.
enum TUpperOption { UpperMaximum = 0, UpperZero = 1, UpperDoubleMaximum = 2 };
enum TLowerOption { LowerMinimum = 0, LowerZero = 1, LowerMinusMaximum = 2 };

struct TAxisBounds {
  long double Min = StartMinimum;
  long double Max = 0;
};

/// The bounds found in values[1..n]: Max starts at 0 and Min at StartMinimum,
/// each replaced by a greater or a smaller value in row order. A NaN in the
/// column is an invalid operation (EFloatError), as comparing it would be.
TAxisBounds FindBounds(const std::vector<long double>& values, std::int32_t n);

/// Applies the upper option to Max, then the lower option to Min; "Минус
/// максимум" negates the upper bound as the upper option left it. Any other
/// index leaves a bound as found. Doubling a maximum beyond the 80-bit range
/// is a floating-point overflow (EFloatError).
void ApplyBoundOptions(TAxisBounds& bounds, int upperOption, int lowerOption);

/// The label value (hi - lo) * k / q + lo, evaluated left to right in 80-bit
/// precision (the product is left out for k = 1). An intermediate that
/// leaves the 80-bit range does not fail: the same operations are then
/// carried out on operands scaled by 1/16, which gives the same roundings, and
/// the result is scaled back. Only a result beyond the range is an overflow,
/// and an operation on infinities without a value (INF - INF) is an invalid
/// operation; both throw EFloatError.
long double AxisLabelValue(long double lo, long double hi, int k, int q);

/// Values to pixel offsets along one axis: (v - lo) / (hi - lo) * pixels.
/// An axis without a usable span (equal bounds, or a bound that is not
/// finite) maps nothing. Never raises an error for a finite span: a point far
/// beyond the bounds maps to a huge offset or to an infinity of its side.
class TAxisMap {
 public:
  TAxisMap(long double lo, long double hi, int pixels);
  bool Valid() const { return valid_; }
  /// The unrounded offset of v.
  long double Offset(long double v) const;
  /// The offset rounded to the nearest integer, ties to even; offsets of
  /// 2^62 and beyond (far outside any picture) and infinities are returned
  /// as they are.
  long double Pixel(long double v) const;

 private:
  long double lo_ = 0, span_ = 1, loScaled_ = 0;
  long double pixels_ = 0;
  bool valid_ = false, scaled_ = false;
};

}  // namespace DravikPlot
