// The parameters the window opens with, taken in as a Start takes them in,
// for the tests and the benchmark.
#pragma once

namespace DravikTest {

/// Runs a Start's parameter intake over the panels as the window opens
/// (their texts with the decimal comma they ship with): the model's
/// parameters and the display settings as a first Start with untouched
/// panels leaves them. Nothing else of the model changes.
void SetWindowDefaults();

}  // namespace DravikTest
