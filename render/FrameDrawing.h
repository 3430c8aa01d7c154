// Drawing one frame of a run into the hidden back buffer and showing it.
//
// The run controller calls ClearBackScreen early in a cycle and DrawFrame
// late in it, with the model's commit, walls and surface measurement in
// between. The visible picture changes only through the one block copy at
// the end of DrawFrame, so it never shows a half-drawn frame.
#pragma once

#include <cstdint>

#include "base/WindowRoles.h"
#include "render/ScreenBuffer.h"

namespace DravikRender {

/// The colour of the centre-of-mass disc; fixed, not a setting.
inline constexpr DravikBase::TPixel MassCentrePixel = 0xFF008000u;
/// The movable lid's bar.
inline constexpr DravikBase::TPixel LidPixel = 0xFF505050u;

/// Model length to pixel: x / ConstL * 700 (the division first), rounded to
/// the nearest integer with ties to even. A value that is not finite, or a
/// pixel beyond the 64-bit range, is an invalid operation (EFloatError); a
/// pixel that fits 64 bits but not 32 lies far outside the picture and gives
/// the nearest 32-bit bound.
std::int32_t ToScreen(long double x);

/// Fills the back buffer with the background colour.
void ClearBackScreen(DravikBase::IPicture& picture);

/// Draws the occupied cells (when ViewStartSquareCheckBox is ticked), the
/// centre of mass (when ViewStartCenterCheckBox is ticked; this computes
/// MassCenterX/Y) and the molecules, in that stacking order, into the back
/// buffer, and shows it with one picture.ShowFrame. Pixels are those of
/// ToScreen, but a frame never fails: a shape whose place has no pixel (not
/// finite, or so far out that the rounding would fail) is left out, as is
/// the centre of no molecules.
void DrawFrame(DravikBase::IPanelReads& panels, DravikBase::IPicture& picture);

}  // namespace DravikRender
