// One row of a run-record file: the fifteen quantities of the current cycle,
// in the column order of the run-record file (plot/RunRecord.h).
#pragma once

#include <array>

#include "plot/RunRecord.h"

namespace DravikRecord {

using TRecordRow = std::array<long double, DravikPlot::RecordColumns>;

/// The row of the current cycle, read from the model's globals. Every column
/// that has an indicator is computed by that indicator's own function, so it
/// holds the bits the indicator shows (the energies per molecule in U0).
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
