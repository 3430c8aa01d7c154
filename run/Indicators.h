// The live indicators of a run: the value labels of the group box beside the
// picture, rewritten once per cycle from the model's globals.
#pragma once

#include "base/WindowRoles.h"

namespace DravikRun {

/// Writes the value labels, top to bottom in a fixed order. The two
/// 600-cycle means are written only in cycles that are multiples of 600, the
/// performance only once the wall clock has moved since the start. A row
/// whose arithmetic fails throws EFloatError before its label is written, so
/// the rows before it show this cycle's values and the rest keep theirs.
void ShowIndicators(DravikBase::IRunControls& window);

/// The text of an indicator not yet computed in the run: a dash.
inline constexpr const char* NotYetComputed = "—";

/// At a run's set-up: the rows that ShowIndicators does not write in every
/// cycle (the two 600-cycle means, the performance) show NotYetComputed
/// until the run first writes them, instead of the run before's values.
void ClearSparseIndicators(DravikBase::IRunControls& window);

// ---- The numbers behind the rows ----------------------------------------------
//
// One function per computed row, each the row's formula over the model's
// globals in 80-bit arithmetic, with integer globals entering as exact reals
// and products formed left to right. ShowIndicators writes these and nothing
// else, so whoever else needs an indicator's number (the run recorder) gets
// the same bits. They test no flags: a zero denominator gives an infinity or
// a NaN and leaves the floating-point flags raised for the caller to check.

/// "Потенциальная эн.": EpWindowTotal / 600, the mean over the last window.
long double MeanWindowPotentialEnergy();
/// "Площадь": LengthWindowTotal / 600.
long double MeanWindowLength();
/// "Подведенная энергия": CurrentFullEl / (ConstN * ConstU0).
long double SuppliedEnergyPerMolecule();
/// "Кинетическая энергия": CurrentFullEk / (ConstN * ConstU0).
long double KineticEnergyPerMolecule();
/// "Потенциальная энергия": CurrentFullEp / (ConstN * ConstU0).
long double PotentialEnergyPerMolecule();
/// "Полная энергия": (CurrentFullEp + CurrentFullEk) / (ConstN * ConstU0).
long double TotalEnergyPerMolecule();
/// "Температура жидкости": CurrentPhase1Ek / (CurrentPhase1Count * ConstK);
/// 0 without liquid.
long double LiquidTemperature();
/// "Температура газа": CurrentPhase2Ek / (CurrentPhase2Count * ConstK);
/// 0 without gas.
long double GasTemperature();
/// "Погрешность", in percent: |(CurrentFullEp + CurrentFullEk) / StartFullE - 1| * 100.
long double EnergyErrorPercent();
/// "Частота столкновений": CurrentCollisions / (CurrentTime * 4 * ConstL).
long double CollisionFrequency();
/// "Полная температура": CurrentFullEk / (ConstN * ConstK).
long double FullTemperature();
/// The mean speed CurrentSpeedSum / ConstN (no row of its own).
long double MeanSpeed();
/// "Дисперсия": CurrentSpeedSquareSum / ConstN - MeanSpeed()^2.
long double SpeedDispersion();
/// "Давление на стенки":
/// (ConstM * 2 * CurrentSpeedSum * CurrentCollisions) / (CurrentTime * 4 * ConstL * ConstN).
long double WallPressure();
/// The area the molecules have: ConstL * LidY under the lid, ConstL^2 in the
/// closed vessel.
long double MoleculeArea();
/// Molecules per unit of that area.
long double Density();
/// "Производительность": CurrentCycles / CurrentSysTime.
long double CyclesPerSecond();

}  // namespace DravikRun
