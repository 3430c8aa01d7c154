// One row of a run-record file: the fifteen quantities of the current cycle,
// in the column order of the plotting tab's selectors.
#pragma once

#include <array>

#include "plot/RunRecord.h"

namespace DravikRecord {

/// The columns, numbered as the plotting tab's selectors list them.
enum TRecordColumn {
  ColumnTime,              ///< "Время": CurrentTime
  ColumnMeanSpeed,         ///< "Ср. скорость": CurrentSpeedSum / ConstN
  ColumnRmsSpeed,          ///< "Кв. скорость": sqrt(CurrentSpeedSquareSum / ConstN)
  ColumnPressure,          ///< "Давление": indicator "Давление на стенки"
  ColumnDispersion,        ///< "Дисперсия": indicator "Дисперсия"
  ColumnTemperature,       ///< "Температура": indicator "Полная температура"
  ColumnFrequency,         ///< "Частота": indicator "Частота столкновений"
  ColumnLiquidCount,       ///< "Кол-во жидкости": CurrentPhase1Count
  ColumnGasCount,          ///< "Кол-во газа": CurrentPhase2Count
  ColumnLiquidTemperature, ///< "T жидкости": indicator "Температура жидкости"
  ColumnGasTemperature,    ///< "T газа": indicator "Температура газа"
  ColumnTotalEnergy,       ///< "Полная E": indicator "Полная энергия", per molecule in U0
  ColumnSuppliedEnergy,    ///< "Подведенная E": indicator "Подведенная энергия"
  ColumnPotentialEnergy,   ///< "Потенциальная E": indicator "Потенциальная энергия"
  ColumnKineticEnergy,     ///< "Кинетическая E": indicator "Кинетическая энергия"
};

using TRecordRow = std::array<long double, DravikPlot::RecordColumns>;

/// The row of the current cycle, read from the model's globals. Every column
/// that has an indicator is computed by that indicator's own function, so it
/// holds the bits the indicator shows.
///
/// A column whose arithmetic fails (a zero denominator, an overflow) is
/// written as 0, a value every plot can show, as the phase temperatures of
/// an empty phase already are; an infinity would leave its axis without a
/// line and a NaN would make the plot fail. During a run this only guards:
/// the indicators, written earlier in the same cycle, divide by the same
/// denominators and end the run first. The floating-point flags are cleared
/// on return.
TRecordRow CurrentRecordRow();

}  // namespace DravikRecord
