// Display settings of a run: the molecule radius and four colours, taken
// from the display group box at every Start, and the palette the colour
// boxes offer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "WindowOps.h"

namespace DravikRender {

/// An RGB colour, or the symbolic button-face colour that is resolved from
/// the window's palette when it is drawn.
struct TColor {
  bool ButtonFace = false;
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

/// The entries of every colour box, in order; entry 0 is the box's own default.
inline constexpr int PaletteSize = 22;

/// Display globals; radius 0 and black before the first Start.
extern std::int32_t SystemRd;
extern TColor SystemBackColor;
extern TColor SystemPhase1Color;
extern TColor SystemPhase2Color;
extern TColor SystemSquareColor;

/// Radius text (integer conversion), then the four colour boxes in the order
/// background, liquid, gas, occupied area; an index outside 0..21 keeps the
/// colour the global has.
void ReadDisplaySettings(DravikRun::IWindowOps& window);

}  // namespace DravikRender
