#include "FrameDrawing.h"

namespace DravikRender {

std::int32_t ToScreen(long double) { return 0; }
void ClearBackScreen(DravikRun::IWindowOps&) {}
void DrawFrame(DravikRun::IWindowOps&) {}

}  // namespace DravikRender
