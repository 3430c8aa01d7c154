#include "run/LiveSeries.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "base/FloatErrors.h"
#include "model/DravikCore.h"
#include "run/Indicators.h"

namespace DravikRun {

using namespace DravikCore;

namespace {

constexpr long double NoNumber = std::numeric_limits<long double>::quiet_NaN();

// Units as the indicators give the same kinds of number: kelvin, the
// record's pressure (force per length of wall), percent.
constexpr TAddedQuantity Added[LiveQuantities - FirstAddedQuantity] = {
    {"Погрешность к <Ek>", "%"}, {"Давление за окно", "дин/см"},
    {"Высота крышки", "см"},     {"Площадь", "см²"},
    {"Плотность", "1/см²"},      {"Наибольший кластер", "", true},
    {"В кластерах", "", true},   {"Вне кластеров", "", true},
    {"T в кластерах", "К"},      {"T вне кластеров", "К"},
    {"Расстояние КС", ""},       {"Дисперсия скоростей / (kT/m)", ""},
};

constexpr std::string_view Keys[LiveQuantities] = {
    "time",
    "mean_speed",
    "rms_speed",
    "pressure",
    "dispersion",
    "temperature",
    "frequency",
    "liquid_count",
    "gas_count",
    "liquid_t",
    "gas_t",
    "total_e",
    "supplied_e",
    "potential_e",
    "kinetic_e",
    "energy_error_of_mean_ek",
    "window_pressure",
    "lid_height",
    "area",
    "density",
    "largest_cluster",
    "in_clusters",
    "outside_clusters",
    "clusters_t",
    "outside_t",
    "ks_distance",
    "speed_variance_ratio",
};

/// The value of f, or no number when its arithmetic fails.
template <class F>
long double Quiet(F&& f) {
  const long double value = f();
  return std::isfinite(value) ? value : NoNumber;
}

}  // namespace

const TAddedQuantity& AddedQuantity(int quantity) { return Added[quantity - FirstAddedQuantity]; }

std::string_view LiveQuantityName(int quantity) {
  return quantity < FirstAddedQuantity ? std::string_view() : AddedQuantity(quantity).Name;
}
std::string_view LiveQuantityKey(int quantity) { return Keys[quantity]; }

void TSeries::Append(long double value) {
  Values.push_back(value);
  if (std::isnan(value)) return;
  if (!Any) {
    Min = Max = value;
    Any = true;
  } else {
    if (value < Min) Min = value;
    if (value > Max) Max = value;
  }
}

long double EnergyErrorOfMeanKinetic(long double suppliedBefore, long double meanKinetic) {
  long double drift = CurrentFullEp + CurrentFullEk - suppliedBefore - StartFullE;
  // With the lid, its energy and the work of its load belong to the sum.
  if (StartLid != 0) drift += CurrentLidE - StartLidE;
  return std::fabs(drift) / meanKinetic * 100;
}

void TWallWindow::Clear() {
  momenta_.clear();
  times_.clear();
  momentum_ = 0;
  startTime_ = 0;
}

void TWallWindow::Add(long double momentum, long double time) {
  momenta_.push_back(momentum);
  times_.push_back(time);
  momentum_ += momentum;
  if (static_cast<std::int32_t>(momenta_.size()) > cycles_) {
    momentum_ -= momenta_.front();
    startTime_ = times_.front();
    momenta_.pop_front();
    times_.pop_front();
  }
  // The sum is kept by adding and taking away; rounding could leave a
  // trace below zero once the window holds no hit.
  if (momentum_ < 0) momentum_ = 0;
}

long double TWallWindow::Pressure() const {
  if (times_.empty()) return 0;
  const long double span = times_.back() - startTime_;
  if (!(span > 0)) return 0;
  return momentum_ / (span * 4 * ConstL);
}

TLiveSeries::TLiveSeries(std::size_t capacity, std::int32_t wallCycles)
    : capacity_(capacity < 2 ? 2 : capacity),
      series_(LiveQuantities),
      latest_(LiveQuantities, NoNumber),
      walls_(wallCycles) {}

void TLiveSeries::SetClusterRule(long double linkInR0, std::int32_t minSize) {
  linkInR0_ = linkInR0;
  minSize_ = minSize;
}

void TLiveSeries::RunSetUp() {
  for (TSeries& series : series_) series = TSeries{};
  latest_.assign(LiveQuantities, NoNumber);
  stride_ = 1;
  sinceSample_ = 0;
  kineticSum_ = 0;
  kineticCycles_ = 0;
  suppliedBefore_ = 0;
  walls_.Clear();
  speeds_.clear();
  moleculeSpeeds_.clear();
  ruleGas_.clear();
  clusters_ = TClusterCount{};
  speedStats_ = TSpeedStats{};
  measuredCycle_ = 0;
  lastCycle_ = 0;
  ++generation_;
}

void TLiveSeries::CycleDone() {
  // The views' arithmetic must not leave flags behind for the run's own
  // checks, nor clear what the run left.
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);

  lastCycle_ = CurrentCycles;
  kineticSum_ += CurrentFullEk;
  ++kineticCycles_;
  const long double meanKinetic = kineticSum_ / kineticCycles_;
  // The trajectory's time: the model time runs one step ahead of it.
  walls_.Add(CurrentWallMomentum, CurrentTime - CurrentDeltaTime);

  latest_[LiveTime] = CurrentTime;
  latest_[LiveMeanSpeed] = Quiet(MeanSpeed);
  latest_[LiveRmsSpeed] = Quiet([] { return std::sqrt(CurrentSpeedSquareSum / ConstN); });
  latest_[LivePressure] = Quiet(WallPressure);
  latest_[LiveDispersion] = Quiet(SpeedDispersion);
  latest_[LiveTemperature] = Quiet(FullTemperature);
  latest_[LiveFrequency] = Quiet(CollisionFrequency);
  latest_[LiveLiquidCount] = CurrentPhase1Count;
  latest_[LiveGasCount] = CurrentPhase2Count;
  latest_[LiveLiquidTemperature] = Quiet(LiquidTemperature);
  latest_[LiveGasTemperature] = Quiet(GasTemperature);
  latest_[LiveTotalEnergy] = Quiet(TotalEnergyPerMolecule);
  latest_[LiveSuppliedEnergy] = Quiet(SuppliedEnergyPerMolecule);
  latest_[LivePotentialEnergy] = Quiet(PotentialEnergyPerMolecule);
  latest_[LiveKineticEnergy] = Quiet(KineticEnergyPerMolecule);
  latest_[LiveEnergyError] =
      Quiet([&] { return EnergyErrorOfMeanKinetic(suppliedBefore_, meanKinetic); });
  latest_[LiveWindowPressure] = Quiet([&] { return walls_.Pressure(); });
  latest_[LiveLidHeight] = StartLid != 0 ? LidY : NoNumber;
  latest_[LiveArea] = Quiet(MoleculeArea);
  latest_[LiveDensity] = Quiet(Density);
  suppliedBefore_ = CurrentFullEl;

  if (measuring_) {
    if (measuredCycle_ == 0 || CurrentCycles - measuredCycle_ >= measureEvery_ ||
        CurrentCycles < measuredCycle_)
      Measure();
  } else {
    for (int q = FirstMeasuredQuantity; q < LiveQuantities; ++q) latest_[q] = NoNumber;
  }

  if (++sinceSample_ >= stride_) {
    sinceSample_ = 0;
    Sample();
  }
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
}

void TLiveSeries::Measure() {
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
  CurrentSpeeds(speeds_);
  speedStats_ = SpeedStatistics(speeds_);
  clusters_ = CountClusters(linkInR0_ * ConstR0, minSize_);
  const std::int32_t n = static_cast<std::int32_t>(clusters_.InCondensed.size()) - 1;
  ruleGas_.assign(clusters_.InCondensed.size(), 0);
  moleculeSpeeds_.assign(clusters_.InCondensed.size(), NoNumber);
  for (std::int32_t k = 1; k <= n; ++k) {
    ruleGas_[k] = IsGas(Atoms[k]) ? 1 : 0;
    moleculeSpeeds_[k] = std::hypot(Atoms[k].VX, Atoms[k].VY);
  }
  measuredCycle_ = lastCycle_ > 0 ? lastCycle_ : CurrentCycles;
  latest_[LiveLargestCluster] = clusters_.Largest;
  latest_[LiveCondensedCount] = clusters_.Condensed;
  latest_[LiveRestCount] = clusters_.Rest;
  latest_[LiveCondensedTemperature] = Quiet([&] { return clusters_.CondensedTemperature(); });
  latest_[LiveRestTemperature] = Quiet([&] { return clusters_.RestTemperature(); });
  latest_[LiveSpeedDistance] = speedStats_.Count > 0 ? speedStats_.KsDistance : NoNumber;
  latest_[LiveSpeedVariance] = speedStats_.Count > 0 ? speedStats_.VarianceRatio : NoNumber;
  ++generation_;
  std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
}

void TLiveSeries::Sample() {
  for (int q = 0; q < LiveQuantities; ++q) series_[q].Append(latest_[q]);
  ++generation_;
  if (Samples() >= capacity_) Thin();
}

void TLiveSeries::Thin() {
  // Every second sample goes, the first one kept; the bounds stay those of
  // all values sampled. When the last sample goes, the next one is due a
  // new stride after the last kept one, so the kept ones stay evenly spaced.
  const bool lastGoes = (Samples() - 1) % 2 == 1;
  for (TSeries& series : series_) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < series.Values.size(); i += 2)
      series.Values[kept++] = series.Values[i];
    series.Values.resize(kept);
  }
  sinceSample_ = lastGoes ? stride_ : 0;
  // The stride stops doubling at 2^30 cycles, beyond any run's length.
  if (stride_ < (1 << 30)) stride_ *= 2;
}

}  // namespace DravikRun
