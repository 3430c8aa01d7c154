#include "plot/PlotAxis.h"

#include <cfenv>
#include <cmath>

#include "base/FloatErrors.h"

namespace DravikPlot {
namespace {

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;
using DravikBase::FloatBarrier;

// Scaling by a power of two is exact for every operand that matters: when an
// intermediate overflows, the operands are so large that the bits a tiny
// operand loses to denormalisation lie far below half an ulp of the result.
// 1/16 leaves room for (hi - lo) * 7 with both bounds at the top of the range.
constexpr long double DownScale = 0.0625L;
constexpr long double UpScale = 16.0L;

}  // namespace

TAxisBounds FindBounds(const std::vector<long double>& values, std::int32_t n) {
  TAxisBounds b;
  const long double* v = values.data();
  for (std::int32_t i = 1; i <= n; ++i) {
    const long double x = v[i];
    if (std::isnan(x)) DravikBase::RaiseInvalidOperation();
    if (x > b.Max) b.Max = x;
    if (x < b.Min) b.Min = x;
  }
  return b;
}

void ApplyBoundOptions(TAxisBounds& bounds, int upperOption, int lowerOption) {
  ClearFloatFlags();
  switch (upperOption) {
    case UpperMaximum:
      break;
    case UpperZero:
      bounds.Max = 0;
      break;
    case UpperDoubleMaximum:
      bounds.Max = bounds.Max * 2;
      break;
    default:
      break;
  }
  switch (lowerOption) {
    case LowerMinimum:
      break;
    case LowerZero:
      bounds.Min = 0;
      break;
    case LowerMinusMaximum:
      bounds.Min = -bounds.Max;
      break;
    default:
      break;
  }
  FloatBarrier(bounds.Max);
  CheckFloatFlags();
}

long double AxisLabelValue(long double lo, long double hi, int k, int q) {
  ClearFloatFlags();
  long double d = hi - lo;
  FloatBarrier(d);
  long double p = k == 1 ? d : d * k;
  FloatBarrier(p);
  long double v = p / q + lo;
  FloatBarrier(v);
  if (!std::fetestexcept(FE_OVERFLOW)) {
    CheckFloatFlags();
    return v;
  }
  // An intermediate left the range (for instance 7 * (0 - 1E4932) on an axis
  // of an empty file): the same operations a sixteenth as large.
  ClearFloatFlags();
  const long double ls = lo * DownScale;
  d = hi * DownScale - ls;
  FloatBarrier(d);
  p = k == 1 ? d : d * k;
  FloatBarrier(p);
  v = (p / q + ls) * UpScale;
  FloatBarrier(v);
  CheckFloatFlags();
  return v;
}

TAxisMap::TAxisMap(long double lo, long double hi, int pixels) : lo_(lo), pixels_(pixels) {
  valid_ = std::isfinite(lo) && std::isfinite(hi) && hi != lo;
  if (!valid_) return;
  span_ = hi - lo;
  if (std::isinf(span_)) {  // both bounds finite, their distance is not
    scaled_ = true;
    loScaled_ = lo * DownScale;
    span_ = hi * DownScale - loScaled_;
  }
}

long double TAxisMap::Offset(long double v) const {
  if (scaled_) return (v * DownScale - loScaled_) / span_ * pixels_;
  const long double a = v - lo_;
  if (std::isfinite(a) || !std::isfinite(v)) return a / span_ * pixels_;
  // v - lo overflowed: a sixteenth of it, over a sixteenth of the span.
  return (v * DownScale - lo_ * DownScale) / (span_ * DownScale) * pixels_;
}

long double TAxisMap::Pixel(long double v) const {
  const long double t = Offset(v);
  if (!(std::fabs(t) < 0x1p62L)) return t;
  // Below 2^62 in magnitude, t + 1.5 * 2^63 lies in [2^63, 2^64), where the
  // 80-bit spacing is 1: the sum is t rounded to a whole number in the
  // default mode (nearest, ties to even), and the difference is exact.
  constexpr long double Shift = 0x1.8p63L;
  return (t + Shift) - Shift;
}

}  // namespace DravikPlot
