// The distribution of the molecules' speeds beside the two-dimensional
// Maxwell-Boltzmann law at their kinetic temperature: a histogram, the
// Kolmogorov-Smirnov distance and the speed variance in units of kT/m.
//
// In two dimensions a gas in equilibrium at temperature T has the speed
// density f(u) = (m u / kT) exp(-m u^2 / 2kT) and the distribution function
// F(u) = 1 - exp(-m u^2 / 2kT); its mean kinetic energy per molecule is kT,
// and its speed variance is (2 - pi/2) kT/m. Nothing here is part of a
// cycle: the live views and the recorder call it on the state a cycle left.
#pragma once

#include <cstdint>
#include <vector>

namespace DravikCore {

/// The speed density of the 2D Maxwell-Boltzmann law with kT/m = kTOverM.
long double MaxwellSpeedDensity(long double u, long double kTOverM);
/// Its distribution function, the share of speeds below u.
long double MaxwellSpeedShare(long double u, long double kTOverM);
/// The speed variance of the law in units of kT/m: 2 - pi/2.
long double MaxwellVarianceRatio();

/// The speeds of the molecules 1..ConstN from their current velocities; with
/// a pick (ConstN + 1 entries, indexed by molecule) only those whose entry is
/// not 0.
void CurrentSpeeds(std::vector<long double>& speeds,
                   const std::vector<std::uint8_t>* pick = nullptr);

/// What a set of speeds says about its distribution.
struct TSpeedStats {
  std::int32_t Count = 0;
  /// m<u^2>/2 over m: the kinetic temperature of the set as kT/m.
  long double KTOverM = 0;
  /// Largest distance between the set's empirical distribution function and
  /// the law's at lawKTOverM (the Kolmogorov-Smirnov distance); 1 for an
  /// empty set or a law of no temperature.
  long double KsDistance = 1;
  /// The speed variance over the set's own kT/m; 0.429 for the law.
  long double VarianceRatio = 0;
};

/// The statistics of speeds (sorted in place), measured against the law at
/// lawKTOverM, or at the set's own temperature when that is 0.
TSpeedStats SpeedStatistics(std::vector<long double>& speeds, long double lawKTOverM = 0);

/// Speeds counted in equal bins from 0 to Top; a speed at or above Top falls
/// in the last bin.
struct TSpeedHistogram {
  long double Top = 0;
  std::vector<std::int32_t> Counts;
  std::int32_t Total = 0;

  long double BinWidth() const { return Counts.empty() ? 0 : Top / Counts.size(); }
  /// The bin's count as a density of speed (per unit of speed, the whole
  /// set integrating to 1), comparable with MaxwellSpeedDensity.
  long double Density(std::size_t bin) const;
};

/// The range a histogram at kinetic temperature kT/m shows: up to 4 thermal
/// speeds sqrt(kT/m), where the law has left e^-8 of its speeds, or up to the
/// fastest speed when that is beyond.
long double HistogramTop(long double kTOverM, long double fastest);

/// Counts speeds into bins bins from 0 to top.
TSpeedHistogram SpeedHistogram(const std::vector<long double>& speeds, long double top,
                               std::int32_t bins);

}  // namespace DravikCore
