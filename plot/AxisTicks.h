// Round ticks for an axis that a class reads from the back row: steps of 1, 2
// or 5 times a power of ten, labels with only the digits the steps need, a
// common power of ten moved into the axis title when the numbers would be
// long ("Время, 10⁻¹² с" over 0 1 2 3 4 5), and whole numbers only on an axis
// of counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace DravikPlot {

struct TAxisTicks {
  /// The range the axis shows: the one asked for, or widened to whole steps.
  long double Low = 0, High = 1;
  /// The distance between ticks: Mantissa (1, 2 or 5) times 10^StepPower.
  long double Step = 1;
  int Mantissa = 1;
  int StepPower = 0;
  /// The ticks from Low to High, increasing.
  std::vector<long double> Values;
  /// The labels give the values over 10^Power: a multiple of 3, 0 for numbers
  /// from 0.01 up to below 100 000.
  int Power = 0;
  /// Digits after the separator in every label.
  int Decimals = 0;
};

/// Ticks over lo..hi, at most `most` of them (at least 2; 3 when widened,
/// which a range across zero needs); `counts` keeps
/// them whole, `widen` stretches the range to the nearest whole steps outside
/// it (else the ticks lie inside lo..hi). A range of one value (a constant
/// series) is opened around it; a bound that is no number gives 0..1, and
/// bounds beyond 1e4900 in size are taken as 1e4900.
TAxisTicks RoundTicks(long double lo, long double hi, int most, bool counts, bool widen);

/// The label of a tick value: the value over 10^Power with the ticks'
/// decimals, in the given separator.
std::string TickLabel(const TAxisTicks& ticks, long double value, char decimalSeparator);

/// The axis title: name, then after a comma the power of ten of the labels
/// and the unit ("Время, 10⁻¹² с", "Температура, К", "Кол-во газа").
std::string AxisTitle(std::string_view name, std::string_view unit, int power);

}  // namespace DravikPlot
