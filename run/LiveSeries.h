// What the live views show, gathered while a run goes: the time series of
// the run-record's quantities and of the added ones, with running bounds so
// that a graph's axes follow without a pass over the history, and the
// latest speed distribution and cluster count.
//
// Plain data, fed by the run controller as an observer. The cheap part (the
// series of the indicators' numbers, the energy error against the mean
// kinetic energy and the pressure from the momentum the walls took over a
// window of cycles) is kept in every cycle, so a view opened in the middle
// of a run shows the run from its start. The speed distribution and the
// cluster count cost a pass over the molecules each: they are measured only
// while someone looks (SetMeasuring), every few cycles.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "model/PhaseClusters.h"
#include "model/SpeedDistribution.h"
#include "run/RunObserver.h"

namespace DravikRun {

/// The quantities of the series: the fifteen of a run-record row in its
/// order, then the added ones.
enum TLiveQuantity : int {
  LiveTime,
  LiveMeanSpeed,
  LiveRmsSpeed,
  LivePressure,
  LiveDispersion,
  LiveTemperature,
  LiveFrequency,
  LiveLiquidCount,
  LiveGasCount,
  LiveLiquidTemperature,
  LiveGasTemperature,
  LiveTotalEnergy,
  LiveSuppliedEnergy,
  LivePotentialEnergy,
  LiveKineticEnergy,
  /// Energy error against the mean kinetic energy, in percent.
  LiveEnergyError,
  /// Pressure from the momentum delivered to the walls over the window.
  LiveWindowPressure,
  /// The lid's height (no number without the lid), the area the molecules
  /// have (under the lid, or the whole vessel) and their count per area.
  LiveLidHeight,
  LiveArea,
  LiveDensity,
  /// Measured only while someone looks; no number (NaN) in the other rows.
  LiveLargestCluster,
  LiveCondensedCount,
  LiveRestCount,
  LiveCondensedTemperature,
  LiveRestTemperature,
  LiveSpeedDistance,
  LiveSpeedVariance,
  LiveQuantities
};

/// The first of the quantities that only a measurement while someone looks
/// gives.
inline constexpr int FirstMeasuredQuantity = LiveLargestCluster;

/// The first quantity the run-record does not hold. The record's fifteen
/// have their names and units beside the record's columns
/// (DravikPlot::RecordColumnNames and RecordColumnUnits), which this floor
/// does not see: the window puts the two tables together.
inline constexpr int FirstAddedQuantity = LiveEnergyError;

/// An added quantity's name and unit (UTF-8) as the views show them, the
/// unit empty for a number of no unit; whether its values are counts of
/// molecules, which an axis shows in whole numbers.
struct TAddedQuantity {
  std::string_view Name;
  std::string_view Unit;
  bool Count = false;
};
/// The added quantity (FirstAddedQuantity to LiveQuantities - 1).
const TAddedQuantity& AddedQuantity(int quantity);

/// The added quantity's name; empty for the record's fifteen (see
/// FirstAddedQuantity).
std::string_view LiveQuantityName(int quantity);
/// A short name without blanks, for the columns of a text table.
std::string_view LiveQuantityKey(int quantity);

/// One quantity's values, one per kept sample, and the least and largest of
/// every value it was given (no-number values are skipped).
struct TSeries {
  std::vector<long double> Values;
  long double Min = 0, Max = 0;
  bool Any = false;  ///< whether any value was a number
  void Append(long double value);
};

/// The energy error of the state counted in this cycle against the mean
/// kinetic energy of the run so far, in percent:
/// |Ep + Ek - supplied - StartFullE| / <Ek> * 100, the supplied energy being
/// what the walls had given before the counted state.
long double EnergyErrorOfMeanKinetic(long double suppliedBefore, long double meanKinetic);

/// Wall momentum and trajectory time per cycle, over the last cycles.
class TWallWindow {
 public:
  explicit TWallWindow(std::int32_t cycles = 4000) : cycles_(cycles) {}
  void Clear();
  /// A cycle: the momentum its walls took and the trajectory's time after it.
  void Add(long double momentum, long double time);
  /// Momentum over time and perimeter (4 ConstL) for the last cycles of the
  /// window (fewer at a run's start); 0 before any time has passed.
  long double Pressure() const;
  long double Momentum() const { return momentum_; }
  std::int32_t Cycles() const { return cycles_; }

 private:
  std::int32_t cycles_;
  std::deque<long double> momenta_, times_;
  long double momentum_ = 0;
  long double startTime_ = 0;  ///< the trajectory time before the window's first cycle
};

class TLiveSeries : public IRunObserver {
 public:
  /// Samples kept per series at most: beyond, every second one is dropped
  /// and samples are taken half as often.
  explicit TLiveSeries(std::size_t capacity = 20000, std::int32_t wallCycles = 4000);

  /// Whether the speed distribution and the cluster count are measured, and
  /// every how many cycles.
  void SetMeasuring(bool measuring) { measuring_ = measuring; }
  bool Measuring() const { return measuring_; }
  void SetMeasureEvery(std::int32_t cycles) { measureEvery_ = cycles < 1 ? 1 : cycles; }
  /// The linking distance in units of r0 and the least cluster size.
  void SetClusterRule(long double linkInR0, std::int32_t minSize);
  long double LinkInR0() const { return linkInR0_; }
  std::int32_t MinClusterSize() const { return minSize_; }

  void RunSetUp() override;
  void CycleDone() override;

  const TSeries& Series(int quantity) const { return series_[quantity]; }
  std::size_t Samples() const { return series_[LiveTime].Values.size(); }
  /// Cycles per kept sample: 1, then 2, 4, ... as the history grows.
  std::int32_t Stride() const { return stride_; }
  /// The latest values of every quantity (measured ones as last measured).
  const std::vector<long double>& Latest() const { return latest_; }
  /// Changes with every sample taken and every measurement, so a view can
  /// tell whether it has anything new to draw.
  std::uint64_t Generation() const { return generation_; }

  /// The latest measurement: the speeds of all molecules (sorted), the
  /// molecules the rule counts as gas, and the cluster count.
  const std::vector<long double>& Speeds() const { return speeds_; }
  /// Each molecule's speed at the latest measurement, by number (entry 0
  /// unused; no number for a molecule whose velocity is none).
  const std::vector<long double>& MoleculeSpeeds() const { return moleculeSpeeds_; }
  const std::vector<std::uint8_t>& RuleGas() const { return ruleGas_; }
  const DravikCore::TClusterCount& Clusters() const { return clusters_; }
  const DravikCore::TSpeedStats& SpeedStats() const { return speedStats_; }
  /// The cycle of the latest measurement; 0 for none in this run.
  std::int32_t MeasuredCycle() const { return measuredCycle_; }
  /// The cycle last done in this run; 0 before the first.
  std::int32_t LastCycle() const { return lastCycle_; }

  /// Takes the speed distribution and the cluster count of the model's
  /// state now, as that of the cycle last done (the run's counter may have
  /// moved on past a Stop; the molecules have not).
  void Measure();

 private:
  void Sample();
  void Thin();

  std::size_t capacity_;
  std::vector<TSeries> series_;
  std::vector<long double> latest_;
  std::int32_t stride_ = 1;
  std::int32_t sinceSample_ = 0;
  std::uint64_t generation_ = 0;
  bool measuring_ = false;
  std::int32_t measureEvery_ = 10;
  long double linkInR0_ = DravikCore::DefaultLinkDistance;
  std::int32_t minSize_ = DravikCore::DefaultMinClusterSize;
  // The run's bookkeeping for the added indicators.
  long double kineticSum_ = 0;
  std::int64_t kineticCycles_ = 0;
  long double suppliedBefore_ = 0;
  TWallWindow walls_;
  // The latest measurement.
  std::vector<long double> speeds_;
  std::vector<long double> moleculeSpeeds_;
  std::vector<std::uint8_t> ruleGas_;
  DravikCore::TClusterCount clusters_;
  DravikCore::TSpeedStats speedStats_;
  std::int32_t measuredCycle_ = 0;
  std::int32_t lastCycle_ = 0;
};

}  // namespace DravikRun
