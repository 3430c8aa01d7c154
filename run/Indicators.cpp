#include "Indicators.h"

#include <cmath>

#include "DravikCore.h"
#include "TextConvert.h"

namespace DravikRun {

using namespace DravikCore;

namespace {

/// One indicator row: its value is computed with the flags cleared right
/// before and tested right after, and written only when that succeeds.
class TRowWriter {
 public:
  TRowWriter(IWindowOps& window) : window_(window), separator_(window.DecimalSeparator()) {}

  template <class F>
  void Real(TControl label, F&& compute, const char* suffix = "") {
    const long double value = FloatChecked(compute);
    window_.SetLabelCaption(label, RealToText(value, separator_) + suffix);
  }

  void Int(TControl label, std::int32_t value) { window_.SetLabelCaption(label, IntToText(value)); }

  void Text(TControl label, const char* text) { window_.SetLabelCaption(label, text); }

 private:
  IWindowOps& window_;
  char separator_;
};

}  // namespace

void ShowIndicators(IWindowOps& window) {
  TRowWriter row(window);
  // Integer globals enter the arithmetic as exact reals.
  const auto real = [](std::int32_t n) { return static_cast<long double>(n); };

  row.Real(TControl::ViewCurrentTimeLabel, [] { return CurrentTime; });
  row.Real(TControl::ViewCurrentDeltaTimeLabel, [] { return CurrentDeltaTime; });
  if (CurrentCycles % WindowCycles == 0) {
    row.Real(TControl::ViewAverage, [] { return EpWindowTotal / WindowCycles; });
    row.Real(TControl::ViewSaverage, [] { return LengthWindowTotal / WindowCycles; });
  }
  row.Real(TControl::ViewCurrentMinRLabel, [] { return CurrentMinR; });
  row.Real(TControl::ViewCurrentLengthLabel, [] { return CurrentLength; });
  row.Real(TControl::ViewCurrentFullElLabel, [&] { return CurrentFullEl / (real(ConstN) * ConstU0); });
  row.Real(TControl::ViewCurrentFullEkLabel, [&] { return CurrentFullEk / (real(ConstN) * ConstU0); });
  row.Real(TControl::ViewCurrentFullEpLabel, [&] { return CurrentFullEp / (real(ConstN) * ConstU0); });
  row.Real(TControl::ViewCurrentFullELabel,
           [&] { return (CurrentFullEp + CurrentFullEk) / (real(ConstN) * ConstU0); });
  if (CurrentPhase1Count != 0) {
    row.Real(TControl::ViewCurrentPhase1TLabel,
             [&] { return CurrentPhase1Ek / (real(CurrentPhase1Count) * ConstK); });
  } else {
    row.Text(TControl::ViewCurrentPhase1TLabel, "0");
  }
  if (CurrentPhase2Count != 0) {
    row.Real(TControl::ViewCurrentPhase2TLabel,
             [&] { return CurrentPhase2Ek / (real(CurrentPhase2Count) * ConstK); });
  } else {
    row.Text(TControl::ViewCurrentPhase2TLabel, "0");
  }
  row.Int(TControl::ViewCurrentPhase1Label, CurrentPhase1Count);
  row.Int(TControl::ViewCurrentPhase2Label, CurrentPhase2Count);
  row.Real(
      TControl::ViewCurrentFaultLabel,
      [] { return std::fabs((CurrentFullEp + CurrentFullEk) / StartFullE - 1) * 100; }, "%");
  row.Int(TControl::ViewCurrentCyclesLabel, CurrentCycles);
  row.Int(TControl::ViewCurrentCollisionLabel, CurrentCollisions);
  row.Int(TControl::ViewCurrentErrorLabel, CurrentError);
  row.Real(TControl::ViewCurrentFrequencyLabel,
           [&] { return real(CurrentCollisions) / (CurrentTime * 4 * ConstL); });
  row.Real(TControl::ViewCurrentFullTLabel, [&] { return CurrentFullEk / (real(ConstN) * ConstK); });
  row.Real(TControl::ViewCurrentDispersLabel, [&] {
    const long double meanSpeed = CurrentSpeedSum / real(ConstN);
    return CurrentSpeedSquareSum / real(ConstN) - meanSpeed * meanSpeed;
  });
  row.Real(TControl::ViewCurrentPressureLabel, [&] {
    return (ConstM * 2 * CurrentSpeedSum * real(CurrentCollisions)) /
           (CurrentTime * 4 * ConstL * real(ConstN));
  });
  row.Real(TControl::ViewCurrentSysTimeLabel, [] { return CurrentSysTime; });
  if (CurrentSysTime != 0) {
    row.Real(TControl::ViewCurrentPowerLabel, [&] { return real(CurrentCycles) / CurrentSysTime; });
  }
}

}  // namespace DravikRun
