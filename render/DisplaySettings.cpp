#include "render/DisplaySettings.h"

#include "base/TextConvert.h"
#include "render/ScreenBuffer.h"

namespace DravikRender {

std::int32_t SystemRd = 0;
TColor SystemBackColor;
TColor SystemPhase1Color;
TColor SystemPhase2Color;
TColor SystemSquareColor;

namespace {

// -1 (free text typed that selects no entry) and any other index outside the
// list keep the colour of the previous run.
void ReadColorBox(DravikBase::IPanelReads& window, DravikBase::TControl box, TColor& global) {
  const int index = window.ItemIndex(box);
  if (index >= 0 && index < PaletteSize) global = PaletteColor(box, index);
}

}  // namespace

void ResetDisplay() {
  SystemRd = 0;
  SystemBackColor = SystemPhase1Color = SystemPhase2Color = SystemSquareColor = TColor{};
  ViewBackScreen.Fill(0);
}

void ReadDisplaySettings(DravikBase::IPanelReads& window) {
  // No range check: 0 and negative radii are taken over as typed.
  SystemRd = DravikBase::TextToInt(window.EditText(DravikBase::TControl::ViewSystemRdEdit));

  TColor* const globals[] = {&SystemBackColor, &SystemPhase1Color, &SystemPhase2Color,
                             &SystemSquareColor};
  static_assert(std::size(globals) == ColorBoxes.size());
  for (std::size_t k = 0; k < ColorBoxes.size(); ++k)
    ReadColorBox(window, ColorBoxes[k].Box, *globals[k]);
}

}  // namespace DravikRender
