#include "plot/AxisTicks.h"

#include <algorithm>
#include <cmath>

#include "base/TextConvert.h"

namespace DravikPlot {

namespace {

/// The largest bound an axis takes.
constexpr long double Largest = 1e4900L;

long double PowerOfTen(int power) { return std::pow(10.0L, static_cast<long double>(power)); }

/// The smallest step of 1, 2 or 5 times a power of ten that is not below
/// `least`.
void RoundStep(long double least, int& mantissa, int& power) {
  power = static_cast<int>(std::floor(std::log10(least)));
  const long double scaled = least / PowerOfTen(power);
  // log10 may land a hair off at an exact power of ten.
  if (scaled > 5.0000001L) {
    mantissa = 1;
    ++power;
  } else if (scaled > 2.0000001L) {
    mantissa = 5;
  } else if (scaled > 1.0000001L) {
    mantissa = 2;
  } else if (scaled < 0.9999999L) {
    mantissa = 1;  // log10 rounded up: the power below holds a step of 1..
    --power;
    RoundStep(least, mantissa, power);
  } else {
    mantissa = 1;
  }
}

/// The next smaller round step.
void PreviousStep(int& mantissa, int& power) {
  if (mantissa == 5) {
    mantissa = 2;
  } else if (mantissa == 2) {
    mantissa = 1;
  } else {
    mantissa = 5;
    --power;
  }
}

/// The next larger round step.
void NextStep(int& mantissa, int& power) {
  if (mantissa == 1) {
    mantissa = 2;
  } else if (mantissa == 2) {
    mantissa = 5;
  } else {
    mantissa = 1;
    ++power;
  }
}

}  // namespace

TAxisTicks RoundTicks(long double lo, long double hi, int most, bool counts, bool widen) {
  TAxisTicks ticks;
  // A widened range across zero needs a tick either side of it and one at it.
  most = std::max(most, widen ? 3 : 2);
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = 0;
    hi = 1;
  }
  if (lo > hi) std::swap(lo, hi);
  // Beyond, the span or a widened bound would leave the 80-bit range.
  lo = std::clamp(lo, -Largest, Largest);
  hi = std::clamp(hi, -Largest, Largest);
  // A range too narrow for distinct round values (a constant series, or one
  // that varies in its last bits) is opened around its middle: by a twentieth
  // of its size, by 1 around zero, and for counts by at least one.
  const long double size = std::max(std::fabs(lo), std::fabs(hi));
  if (!(hi - lo > size * 1e-12L)) {
    const long double middle = lo / 2 + hi / 2;
    long double pad = middle == 0 ? 1 : std::fabs(middle) / 20;
    if (counts) pad = std::max(1.0L, std::ceil(pad));
    lo = middle - pad;
    hi = middle + pad;
    // A count is never negative.
    if (counts && middle >= 0 && lo < 0) lo = 0;
  }
  long double least = (hi - lo) / (most - 1);
  if (counts) least = std::max(least, 1.0L);

  int mantissa = 1, power = 0;
  RoundStep(least, mantissa, power);
  long double first = 0, last = 0, step = 0;
  for (;;) {
    step = mantissa * PowerOfTen(power);
    if (widen) {
      first = std::floor(lo / step);
      last = std::ceil(hi / step);
    } else {
      first = std::ceil(lo / step);
      last = std::floor(hi / step);
    }
    if (last - first + 1 <= most) break;
    int m = mantissa, p = power;
    NextStep(m, p);
    if (!std::isfinite(m * PowerOfTen(p))) break;  // the largest step there is
    mantissa = m;
    power = p;
  }
  // Inside a range the step that fits may leave one tick or none: a smaller
  // one gives more as long as they fit.
  while (!widen && last - first + 1 < 2 && !(counts && mantissa == 1 && power == 0)) {
    int m = mantissa, p = power;
    PreviousStep(m, p);
    const long double smaller = m * PowerOfTen(p);
    const long double f = std::ceil(lo / smaller), l = std::floor(hi / smaller);
    if (l - f + 1 > most) break;
    mantissa = m;
    power = p;
    step = smaller;
    first = f;
    last = l;
  }
  ticks.Mantissa = mantissa;
  ticks.StepPower = power;
  ticks.Step = step;
  for (long double k = first; k <= last; k += 1) {
    long double value = k * step;
    if (std::fabs(value) < step * 1e-9L) value = 0;
    ticks.Values.push_back(value);
  }
  if (widen && !ticks.Values.empty()) {
    ticks.Low = ticks.Values.front();
    ticks.High = ticks.Values.back();
    if (!std::isfinite(ticks.Low) || !std::isfinite(ticks.High)) {
      ticks.Low = lo;
      ticks.High = hi;
    }
  } else {
    ticks.Low = lo;
    ticks.High = hi;
  }

  // Long numbers give their power of ten to the title, in steps of three
  // (thousands, millions, thousandths) so that it reads as a unit prefix.
  long double largest = 0;
  for (long double v : ticks.Values) largest = std::max(largest, std::fabs(v));
  if (largest > 0) {
    const int magnitude = static_cast<int>(std::floor(std::log10(largest)));
    if (magnitude >= 5 || (magnitude < -2 && !counts)) {
      ticks.Power = magnitude >= 0 ? magnitude / 3 * 3 : -((-magnitude + 2) / 3 * 3);
    }
  }
  ticks.Decimals = std::max(0, ticks.Power - ticks.StepPower);
  return ticks;
}

std::string TickLabel(const TAxisTicks& ticks, long double value, char decimalSeparator) {
  const long double scaled = ticks.Power == 0 ? value : value / PowerOfTen(ticks.Power);
  return DravikBase::FixedToText(scaled, ticks.Decimals, decimalSeparator);
}

std::string AxisTitle(std::string_view name, std::string_view unit, int power) {
  std::string title(name);
  if (power == 0 && unit.empty()) return title;
  title += ", ";
  if (power != 0) {
    static const char* const Superscripts[10] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    title += "10";
    if (power < 0) title += "⁻";
    for (char digit : std::to_string(power < 0 ? -power : power))
      title += Superscripts[digit - '0'];
    if (!unit.empty()) title += ' ';
  }
  title += unit;
  return title;
}

}  // namespace DravikPlot
