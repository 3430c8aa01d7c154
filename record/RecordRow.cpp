/*
 * Turns the model's current globals into one row of fifteen values. Each computed quantity passes
 * through Column, which confines a floating-point error to its own cell, so the remaining columns
 * are still filled.
 */
#include "record/RecordRow.h"

#include <cmath>

#include "model/DravikCore.h"
#include "run/Indicators.h"

using DravikBase::ClearFloatFlags;
using DravikBase::EFloatError;
using DravikBase::FloatChecked;

namespace DravikRecord {

using namespace DravikCore;
using namespace DravikPlot;

namespace {

/// The column's value, or 0 when its arithmetic raised an error.
template <class F>
long double Column(F&& compute) {
  try {
    return FloatChecked(compute);
  } catch (const EFloatError&) {
    return 0;
  }
}

long double RmsSpeed() {
  // Root of the mean square: speeds 3 and 4 give sqrt(25 / 2), about 3.54. The cast keeps the
  // division in long double.
  return std::sqrt(CurrentSpeedSquareSum / static_cast<long double>(ConstN));
}

}  // namespace

TRecordRow CurrentRecordRow() {
  TRecordRow row{};
  // Time and the two phase counts are plain copies with no arithmetic to fail, so they bypass
  // Column.
  row[ColumnTime] = CurrentTime;
  row[ColumnMeanSpeed] = Column(DravikRun::MeanSpeed);
  row[ColumnRmsSpeed] = Column(RmsSpeed);
  row[ColumnPressure] = Column(DravikRun::WallPressure);
  row[ColumnDispersion] = Column(DravikRun::SpeedDispersion);
  row[ColumnTemperature] = Column(DravikRun::FullTemperature);
  row[ColumnFrequency] = Column(DravikRun::CollisionFrequency);
  row[ColumnLiquidCount] = CurrentPhase1Count;
  row[ColumnGasCount] = CurrentPhase2Count;
  row[ColumnLiquidTemperature] = Column(DravikRun::LiquidTemperature);
  row[ColumnGasTemperature] = Column(DravikRun::GasTemperature);
  row[ColumnTotalEnergy] = Column(DravikRun::TotalEnergyPerMolecule);
  row[ColumnSuppliedEnergy] = Column(DravikRun::SuppliedEnergyPerMolecule);
  row[ColumnPotentialEnergy] = Column(DravikRun::PotentialEnergyPerMolecule);
  row[ColumnKineticEnergy] = Column(DravikRun::KineticEnergyPerMolecule);
  // Floating-point flags are sticky: one left by a failed column could be mistaken by a later
  // check for its own error.
  ClearFloatFlags();
  return row;
}

}  // namespace DravikRecord
