/*
 * Turns the model's globals into the numbers of the indicator rows and writes them as label
 * captions. The formula functions read globals and change nothing, so they can be called in any
 * order once a cycle's totals are up to date. ShowIndicators hands them one by one to a row
 * writer, which evaluates, checks and formats each value before setting its label. Labels that are
 * not rewritten in every cycle are reset by ClearSparseIndicators, which has to run before a run's
 * first ShowIndicators.
 */
#include "run/Indicators.h"

#include <cmath>

#include "base/TextConvert.h"
#include "model/DravikCore.h"

using DravikBase::FloatChecked;
using DravikBase::IntToText;
using DravikBase::IRunControls;
using DravikBase::RealToText;
using DravikBase::TControl;

namespace DravikRun {

using namespace DravikCore;

namespace {

/// Integer globals enter the arithmetic as exact reals.
long double Real(std::int32_t n) { return static_cast<long double>(n); }

/// One indicator row: its value is computed with the flags cleared right
/// before and tested right after, and written only when that succeeds.
class TRowWriter {
 public:
  // The separator is fetched once per writer, so all rows of one ShowIndicators call are formatted
  // alike.
  TRowWriter(IRunControls& window) : window_(window), separator_(window.DecimalSeparator()) {}

  // Inside the class this name hides the free Real that converts integers; the formulas below
  // stand outside the class and get the conversion.
  template <class F>
  void Real(TControl label, F&& compute, const char* suffix = "") {
    const long double value = FloatChecked(compute);
    window_.SetLabelCaption(label, RealToText(value, separator_) + suffix);
  }

  void Int(TControl label, std::int32_t value) { window_.SetLabelCaption(label, IntToText(value)); }

 private:
  IRunControls& window_;
  char separator_;
};

}  // namespace

// The divisor is the full window length whatever the total covers: 150 cycles summed in a
// 600-cycle window would give a quarter of their mean.
long double MeanWindowPotentialEnergy() { return EpWindowTotal / WindowCycles; }

long double MeanWindowLength() { return LengthWindowTotal / WindowCycles; }

long double SuppliedEnergyPerMolecule() { return CurrentFullEl / (Real(ConstN) * ConstU0); }

long double KineticEnergyPerMolecule() { return CurrentFullEk / (Real(ConstN) * ConstU0); }

long double PotentialEnergyPerMolecule() { return CurrentFullEp / (Real(ConstN) * ConstU0); }

long double TotalEnergyPerMolecule() {
  return (CurrentFullEp + CurrentFullEk) / (Real(ConstN) * ConstU0);
}

// The phase temperatures are the only guarded rows: a phase without
// molecules has the temperature 0, which the row shows as "0".
long double LiquidTemperature() {
  // Tests the count before dividing, since 0 / 0 would fail the row's check and the exception
  // would also cost every row after it.
  if (CurrentPhase1Count == 0) return 0;
  return CurrentPhase1Ek / (Real(CurrentPhase1Count) * ConstK);
}

long double GasTemperature() {
  if (CurrentPhase2Count == 0) return 0;
  return CurrentPhase2Ek / (Real(CurrentPhase2Count) * ConstK);
}

long double EnergyErrorPercent() {
  // Dividing by the start value makes the sign of the energy irrelevant: -98 against a start of
  // -100 gives |0.98 - 1| * 100 = 2.
  return std::fabs((CurrentFullEp + CurrentFullEk) / StartFullE - 1) * 100;
}

// Hits per unit of time and of wall length, with 4 * ConstL as the perimeter of the square vessel.
long double CollisionFrequency() { return Real(CurrentCollisions) / (CurrentTime * 4 * ConstL); }

long double FullTemperature() { return CurrentFullEk / (Real(ConstN) * ConstK); }

long double MeanSpeed() { return CurrentSpeedSum / Real(ConstN); }

long double SpeedDispersion() {
  const long double meanSpeed = MeanSpeed();
  // Mean of the squares less the square of the mean: speeds 1 and 3 give 10 / 2 - 2 * 2 = 1.
  return CurrentSpeedSquareSum / Real(ConstN) - meanSpeed * meanSpeed;
}

long double WallPressure() {
  // Each hit counts as 2 * ConstM * mean speed of momentum, so this is an estimate from averages,
  // unlike TWallWindow, which sums recorded momenta.
  return (ConstM * 2 * CurrentSpeedSum * Real(CurrentCollisions)) /
         (CurrentTime * 4 * ConstL * Real(ConstN));
}

long double MoleculeArea() { return StartLid != 0 ? ConstL * LidY : ConstL * ConstL; }

long double Density() { return Real(ConstN) / MoleculeArea(); }

long double CyclesPerSecond() { return Real(CurrentCycles) / CurrentSysTime; }

void ClearSparseIndicators(IRunControls& window) {
  // The lid's area and density are written only in a run with the lid: a
  // run without it shows a dash there, not the last lid run's values.
  for (TControl label :
       {TControl::ViewAverage, TControl::ViewSaverage, TControl::ViewCurrentPowerLabel,
        TControl::ViewCurrentLidAreaLabel, TControl::ViewCurrentDensityLabel})
    window.SetLabelCaption(label, NotYetComputed);
}

void ShowIndicators(IRunControls& window) {
  TRowWriter row(window);

  row.Real(TControl::ViewCurrentTimeLabel, [] { return CurrentTime; });
  row.Real(TControl::ViewCurrentDeltaTimeLabel, [] { return CurrentDeltaTime; });
  // True at 600, 1200 and so on; in between, both labels keep their last caption.
  if (CurrentCycles % WindowCycles == 0) {
    row.Real(TControl::ViewAverage, MeanWindowPotentialEnergy);
    row.Real(TControl::ViewSaverage, MeanWindowLength);
  }
  row.Real(TControl::ViewCurrentMinRLabel, [] { return CurrentMinR; });
  row.Real(TControl::ViewCurrentLengthLabel, [] { return CurrentLength; });
  row.Real(TControl::ViewCurrentFullElLabel, SuppliedEnergyPerMolecule);
  row.Real(TControl::ViewCurrentFullEkLabel, KineticEnergyPerMolecule);
  row.Real(TControl::ViewCurrentFullEpLabel, PotentialEnergyPerMolecule);
  row.Real(TControl::ViewCurrentFullELabel, TotalEnergyPerMolecule);
  row.Real(TControl::ViewCurrentPhase1TLabel, LiquidTemperature);
  row.Real(TControl::ViewCurrentPhase2TLabel, GasTemperature);
  row.Int(TControl::ViewCurrentPhase1Label, CurrentPhase1Count);
  row.Int(TControl::ViewCurrentPhase2Label, CurrentPhase2Count);
  row.Real(TControl::ViewCurrentFaultLabel, EnergyErrorPercent, "%");
  row.Int(TControl::ViewCurrentCyclesLabel, CurrentCycles);
  row.Int(TControl::ViewCurrentCollisionLabel, CurrentCollisions);
  row.Int(TControl::ViewCurrentErrorLabel, CurrentError);
  row.Real(TControl::ViewCurrentFrequencyLabel, CollisionFrequency);
  row.Real(TControl::ViewCurrentFullTLabel, FullTemperature);
  row.Real(TControl::ViewCurrentDispersLabel, SpeedDispersion);
  row.Real(TControl::ViewCurrentPressureLabel, WallPressure);
  row.Real(TControl::ViewCurrentSysTimeLabel, [] { return CurrentSysTime; });
  // Without this test a zero wall-clock time would make the division fail, and the lid rows below
  // would not be reached.
  if (CurrentSysTime != 0) row.Real(TControl::ViewCurrentPowerLabel, CyclesPerSecond);
  // Beside them, only with the lid: the area under it and the density.
  if (StartLid != 0) {
    row.Real(TControl::ViewCurrentLidAreaLabel, MoleculeArea);
    row.Real(TControl::ViewCurrentDensityLabel, Density);
  }
}

}  // namespace DravikRun
