// The live indicators of a run: the value labels of the group box beside the
// picture, rewritten once per cycle from the model's globals.
#pragma once

#include "WindowOps.h"

namespace DravikRun {

/// Writes the value labels, top to bottom in a fixed order. The two
/// 600-cycle means are written only in cycles that are multiples of 600, the
/// performance only once the wall clock has moved since the start. A row
/// whose arithmetic fails throws EFloatError before its label is written, so
/// the rows before it show this cycle's values and the rest keep theirs.
void ShowIndicators(IWindowOps& window);

}  // namespace DravikRun
