#include "DisplaySettings.h"

namespace DravikRender {

std::int32_t SystemRd = 0;
TColor SystemBackColor;
TColor SystemPhase1Color;
TColor SystemPhase2Color;
TColor SystemSquareColor;

void ReadDisplaySettings(DravikRun::IWindowOps&) {}

}  // namespace DravikRender
