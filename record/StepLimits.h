// Steps the recorder refuses although the window runs with them.
#pragma once

#include "record/RecordOptions.h"

namespace DravikRecord {

/// Refuses a base time step (--time-step) or a surface grid step
/// (--grid-step) that is zero or negative. The window runs with either and
/// shows what comes of it; a recording of such a run holds negative times,
/// pressures of -0 or a surface of zero in every row, which no one records
/// on purpose. Numbers are read with separator. Throws EUsageError naming
/// the option.
void CheckSteps(const TRecordOptions& options, char separator);

}  // namespace DravikRecord
