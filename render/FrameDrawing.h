// Drawing one frame of a run into the hidden back buffer and showing it.
#pragma once

#include <cstdint>

#include "WindowOps.h"

namespace DravikRender {

/// Side of the square picture in pixels; ConstL spans exactly this many.
inline constexpr int ScreenSize = 700;

/// Model length to pixel: x / ConstL * 700, ties to even. Not finite, or
/// beyond the 64-bit range, is an invalid operation.
std::int32_t ToScreen(long double x);

/// Fills the back buffer with the background colour.
void ClearBackScreen(DravikRun::IWindowOps& window);

/// Draws the occupied cells, the centre of mass and the molecules into the
/// back buffer and shows it in one block copy.
void DrawFrame(DravikRun::IWindowOps& window);

}  // namespace DravikRender
