// The whole demonstration cycle through the real window, offscreen.
#pragma once

#include <cstdint>

/// Runs the window's own Start with the opening parameters (scheme index
/// 0..2, molecule count n) for about seconds of wall-clock time, then Stop;
/// returns the cycles per second the run reached.
double WindowCyclesPerSecond(int argc, char** argv, int scheme, std::int32_t n, double seconds);

/// Ends the application object the window runs needed, if any; call before
/// leaving main.
void EndWindowBench();
