// The whole demonstration cycle through the real window, offscreen.
#pragma once

#include <cstdint>

/// Runs the window's own Start with the opening parameters (scheme index
/// 0..2, molecule count n) for about seconds of wall-clock time, then Stop;
/// returns the cycles per second the run reached.
double WindowCyclesPerSecond(int argc, char** argv, int scheme, std::int32_t n, double seconds);

/// The live views during a timed run: detached (their observer does
/// nothing per cycle, as if the window had none), attached but hidden (the
/// window as it opens), or shown beside it.
enum class TViewsMode { Absent, Hidden, Shown };
inline constexpr const char* ViewsModeNames[] = {"absent", "hidden", "shown"};

/// As WindowCyclesPerSecond, with the live views in the given mode; with
/// cycles > 0 the run goes exactly that many cycles instead (it pauses at
/// the end of that cycle, as the strip's "Пауза на цикле" makes it, and is
/// stopped there), so long runs are compared at the same length.
double WindowCyclesPerSecondWithViews(int argc, char** argv, int scheme, std::int32_t n,
                                      double seconds, TViewsMode views, std::int32_t cycles = 0);

/// Ends the application object the window runs needed, if any; call before
/// leaving main.
void EndWindowBench();
