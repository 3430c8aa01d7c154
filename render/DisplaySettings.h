// Display settings of a run: the molecule radius and four colours, taken
// from the display group box at every Start, and the palette the colour
// boxes offer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/WindowRoles.h"

namespace DravikRender {

/// An RGB colour, or the symbolic button-face colour that is resolved from
/// the window's palette when it is drawn.
struct TColor {
  bool ButtonFace = false;
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

constexpr TColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return TColor{false, r, g, b};
}
/// The platform's colour of button faces, dialogs and panels.
inline constexpr TColor SysButtonFace{true, 0, 0, 0};

/// The opaque 0xFFRRGGBB pixel of a colour; buttonFace is what the
/// button-face colour stands for right now.
constexpr DravikBase::TPixel ColorPixel(TColor color, DravikBase::TPixel buttonFace) {
  if (color.ButtonFace) return buttonFace;
  return 0xFF000000u | (DravikBase::TPixel{color.R} << 16) | (DravikBase::TPixel{color.G} << 8) |
         DravikBase::TPixel{color.B};
}

/// One entry of a colour box: its caption (UTF-8) and its colour. Entry 0
/// has no colour of its own: it stands for the default of the box that shows
/// it (BoxDefaultColor).
struct TPaletteEntry {
  std::string_view Caption;
  std::optional<TColor> Color;
};

/// The entries of every colour box, in order; entry 0 is the box's own default.
inline constexpr int PaletteSize = 22;

/// The one list that all four colour boxes show; the selected index picks
/// the entry. The plain colours have the values of the basic HTML colour
/// keywords, whatever their captions suggest.
inline constexpr std::array<TPaletteEntry, PaletteSize> DisplayPalette{{
    {"По умолчанию", std::nullopt},      {"Черный", Rgb(0, 0, 0)},
    {"Темно-красный", Rgb(128, 0, 0)},   {"Зеленый", Rgb(0, 128, 0)},
    {"Оливковый", Rgb(128, 128, 0)},     {"Темно-синий", Rgb(0, 0, 128)},
    {"Фиолетовый", Rgb(128, 0, 128)},    {"Темно-зеленый", Rgb(0, 128, 128)},
    {"Темно-серый", Rgb(128, 128, 128)}, {"Светло-серый", Rgb(192, 192, 192)},
    {"Красный", Rgb(255, 0, 0)},         {"Лимонный", Rgb(0, 255, 0)},
    {"Желтый", Rgb(255, 255, 0)},        {"Синий", Rgb(0, 0, 255)},
    {"Розовый", Rgb(255, 0, 255)},       {"Голубой", Rgb(0, 255, 255)},
    {"Белый", Rgb(255, 255, 255)},       {"Светло-зеленый", Rgb(192, 220, 192)},
    {"Небесный", Rgb(166, 202, 240)},    {"Кремовый", Rgb(255, 251, 240)},
    {"Серый", Rgb(160, 160, 164)},       {"Фоновый", SysButtonFace},
}};

/// A colour box of the display group and the colour its entry 0 gives.
struct TColorBox {
  DravikBase::TControl Box;
  TColor Default;
};

/// The four colour boxes in the order of the intake: background, liquid,
/// gas, occupied area.
inline constexpr std::array<TColorBox, 4> ColorBoxes{{
    {DravikBase::TControl::ViewSystemBackColorEdit, SysButtonFace},
    {DravikBase::TControl::ViewSystemPhase1ColorEdit, Rgb(0, 0, 255)},
    {DravikBase::TControl::ViewSystemPhase2ColorEdit, Rgb(255, 0, 0)},
    {DravikBase::TControl::ViewSystemSquareColorEdit, Rgb(166, 202, 240)},
}};

/// The colour entry 0 gives in the box; black for a control that is not one
/// of the four colour boxes.
constexpr TColor BoxDefaultColor(DravikBase::TControl box) {
  for (const TColorBox& b : ColorBoxes)
    if (b.Box == box) return b.Default;
  return TColor{};
}

/// The colour of entry index (0..PaletteSize-1) in the box.
constexpr TColor PaletteColor(DravikBase::TControl box, int index) {
  return DisplayPalette[static_cast<std::size_t>(index)].Color.value_or(BoxDefaultColor(box));
}

/// Display globals; radius 0 and black before the first Start.
extern std::int32_t SystemRd;
extern TColor SystemBackColor;
extern TColor SystemPhase1Color;
extern TColor SystemPhase2Color;
extern TColor SystemSquareColor;

/// Puts the display globals back to their program-start values (radius 0,
/// every colour black) and clears the back buffer to 0, as before the first
/// drawing. Used by tests, beside DravikCore::ResetModel.
void ResetDisplay();

/// Radius text (integer conversion), then the four colour boxes in the order
/// background, liquid, gas, occupied area; an index outside 0..21 keeps the
/// colour the global has. A radius that does not convert throws the
/// conversion error before any colour is touched.
void ReadDisplaySettings(DravikBase::IPanelReads& window);

}  // namespace DravikRender
