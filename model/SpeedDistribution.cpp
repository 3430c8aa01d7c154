/*
 * Turns the molecules' velocities into a list of speeds and measures that list against the
 * Maxwell-Boltzmann law. CurrentSpeeds fills the caller's vector from the shared Atoms;
 * SpeedStatistics sorts and summarises such a list, and SpeedHistogram bins it up to a top that
 * HistogramTop can supply. The other functions work on their arguments alone.
 */
#include "model/SpeedDistribution.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/DravikCore.h"

namespace DravikCore {

long double MaxwellSpeedDensity(long double u, long double kTOverM) {
  // Written as a negation so that a NaN temperature also gives 0.
  if (!(kTOverM > 0) || u < 0) return 0;
  return u / kTOverM * std::exp(-u * u / (2 * kTOverM));
}

long double MaxwellSpeedShare(long double u, long double kTOverM) {
  if (!(kTOverM > 0) || u <= 0) return 0;
  // For slow speeds the exponential is so near 1 that 1 - exp would lose its digits; expm1 keeps
  // them.
  return -std::expm1(-u * u / (2 * kTOverM));
}

long double MaxwellVarianceRatio() { return 2 - std::numbers::pi_v<long double> / 2; }

void CurrentSpeeds(std::vector<long double>& speeds, const std::vector<std::uint8_t>* pick) {
  speeds.clear();
  // Entry 0 of Atoms is not a molecule; an empty Atoms gives -1 and the loop does not run.
  const std::int32_t n = std::min<std::int64_t>(ConstN, std::int64_t(Atoms.size()) - 1);
  for (std::int32_t k = 1; k <= n; ++k) {
    if (pick && (*pick)[k] == 0) continue;
    const long double u = std::hypot(Atoms[k].VX, Atoms[k].VY);
    // A molecule whose velocity is no longer a number (a run gone wrong)
    // has no speed to count.
    if (std::isfinite(u)) speeds.push_back(u);
  }
}

TSpeedStats SpeedStatistics(std::vector<long double>& speeds, long double lawKTOverM) {
  TSpeedStats stats;
  stats.Count = static_cast<std::int32_t>(speeds.size());
  if (speeds.empty()) return stats;
  std::sort(speeds.begin(), speeds.end());
  long double sum = 0, squares = 0;
  for (long double u : speeds) {
    sum += u;
    squares += u * u;
  }
  const long double n = speeds.size();
  const long double mean = sum / n;
  stats.KTOverM = squares / n / 2;
  // Speeds 1 and 3: mean square 5, mean 2, KTOverM 2.5, so the ratio is (5 - 4) / 2.5 = 0.4.
  if (stats.KTOverM > 0) stats.VarianceRatio = (squares / n - mean * mean) / stats.KTOverM;
  const long double law = lawKTOverM > 0 ? lawKTOverM : stats.KTOverM;
  if (!(law > 0)) return stats;
  // The empirical distribution steps from i/n to (i+1)/n at the i-th speed
  // (from 0): the largest gap to the law's is at one side of a step.
  long double distance = 0;
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    const long double share = MaxwellSpeedShare(speeds[i], law);
    // A single speed with share 0.3 has gaps 0.3 below and 0.7 above, so the distance is 0.7.
    distance = std::max({distance, share - i / n, (i + 1) / n - share});
  }
  stats.KsDistance = distance;
  return stats;
}

long double TSpeedHistogram::Density(std::size_t bin) const {
  const long double width = BinWidth();
  if (Total == 0 || !(width > 0)) return 0;
  return Counts[bin] / (Total * width);
}

long double HistogramTop(long double kTOverM, long double fastest) {
  const long double thermal = kTOverM > 0 ? 4 * std::sqrt(kTOverM) : 0;
  const long double top = std::max(thermal, fastest);
  // With every molecule at rest, 1 keeps the bin width above zero.
  return top > 0 ? top : 1;
}

TSpeedHistogram SpeedHistogram(const std::vector<long double>& speeds, long double top,
                               std::int32_t bins) {
  TSpeedHistogram histogram;
  histogram.Top = top;
  histogram.Counts.assign(static_cast<std::size_t>(std::max(bins, 1)), 0);
  const long double width = histogram.BinWidth();
  const std::int64_t last = std::int64_t(histogram.Counts.size()) - 1;
  for (long double u : speeds) {
    std::int64_t bin = last;
    // Top 8 in 4 bins: speed 5 goes to bin 2. The clamp catches a quotient just under top that
    // rounds up to the bin count.
    if (u < top) bin = std::clamp<std::int64_t>(static_cast<std::int64_t>(u / width), 0, last);
    ++histogram.Counts[bin];
    ++histogram.Total;
  }
  return histogram;
}

}  // namespace DravikCore
