#include "render/FrameDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/DravikCore.h"
#include "render/DisplaySettings.h"

using DravikBase::TPixel;

namespace DravikRender {

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;
using DravikBase::FloatBarrier;
using DravikBase::TControl;

namespace {

// Pixels are kept 64-bit while shapes are built, so a molecule far outside
// the vessel can never wrap into the picture. They are also held within
// +-2^61: that leaves room for the box arithmetic (a radius is at most 2^31,
// the centre disc reaches twice as far) and changes nothing on screen, since
// any shape that far out misses the picture either way.
constexpr std::int64_t FarAway = std::int64_t{1} << 61;

// x / ConstL * 700 with the flags left alone: ToScreen clears them before and
// tests them after, a frame clears them once it is drawn.
long double ScreenValue(long double x) {
  long double v = x / DravikCore::ConstL;
  v = v * ScreenSize;
  FloatBarrier(v);
  return v;
}

// Nearest integer, ties to even. Values well inside the 64-bit range take the
// processor's own conversion in its default rounding mode, which costs a
// fraction of the general rounding; everything else, the non-finite values
// included, goes through RoundToInt64, which raises the invalid operation
// (reporting a division by zero or overflow behind it first).
std::int64_t RoundPixel(long double v) {
  if (std::fabs(v) <= 0x1p62L) return std::llrintl(v);
  return DravikBase::RoundToInt64(v);
}

// The pixel of a model length in a frame, or none when the length has no
// pixel that a shape could reach the picture from: not finite, or beyond
// +-2^62 pixels. A shape without a pixel is simply not drawn, so a molecule
// that has flown far from the vessel never ends a run. Raises no error; the
// flags its arithmetic may set are DrawFrame's to clear. Within +-2^62 this is
// the rounding of ToScreen, so every shape that can touch the picture lands
// on the pixels it always did.
std::optional<std::int64_t> FramePixel(long double x) {
  const long double v = ScreenValue(x);
  if (!std::islessequal(std::fabs(v), 0x1p62L)) return std::nullopt;  // NaN too
  return std::clamp<std::int64_t>(std::llrintl(v), -FarAway, FarAway);
}

// Cells 1..SquareCount of the occupancy grid, column i from X and row j from
// Y, cell (i, j) spanning (i-1)*ConstQ to i*ConstQ on both axes.
void DrawArea(TPixel color) {
  const std::int64_t n =
      std::min<std::int64_t>(DravikCore::SquareCount, DravikCore::Square.Side() - 2);
  const long double q = DravikCore::ConstQ;
  for (std::int64_t i = 1; i <= n; ++i) {
    const std::uint8_t* column = DravikCore::Square[i];
    for (std::int64_t j = 1; j <= n; ++j) {
      if (column[j] == 0) continue;
      const auto left = FramePixel(static_cast<long double>(i - 1) * q);
      const auto top = FramePixel(static_cast<long double>(j - 1) * q);
      const auto right = FramePixel(static_cast<long double>(i) * q);
      const auto bottom = FramePixel(static_cast<long double>(j) * q);
      if (!left || !top || !right || !bottom) continue;
      ViewBackScreen.FillRect(*left, *top, *right, *bottom, color);
    }
  }
}

// The molecules that exist: 1..ConstN, never past the end of Atoms.
std::int64_t MoleculeCount() {
  const auto records = static_cast<std::int64_t>(DravikCore::Atoms.size());
  return std::clamp<std::int64_t>(DravikCore::ConstN, 0, std::max<std::int64_t>(records - 1, 0));
}

// All molecules have the same mass, so the centre of mass is the plain mean
// of the positions. Without molecules (0 / 0), or with one too far away for
// the sums, the centre has no pixel and no disc is drawn.
void DrawMassCentre() {
  const std::int64_t count = MoleculeCount();
  long double sumX = 0, sumY = 0;
  for (std::int64_t k = 1; k <= count; ++k) {
    sumX += DravikCore::Atoms[k].X;
    sumY += DravikCore::Atoms[k].Y;
  }
  const long double n = DravikCore::ConstN;
  DravikCore::MassCenterX = sumX / n;
  DravikCore::MassCenterY = sumY / n;
  FloatBarrier(DravikCore::MassCenterX);
  FloatBarrier(DravikCore::MassCenterY);

  const auto cx = FramePixel(DravikCore::MassCenterX);
  const auto cy = FramePixel(DravikCore::MassCenterY);
  if (!cx || !cy) return;
  const std::int64_t reach = 2 * std::int64_t{SystemRd};
  ViewBackScreen.FillEllipse(*cx - reach, *cy - reach, *cx + reach, *cy + reach, MassCentrePixel);
}

// In index order, so a molecule of higher index covers one of lower index.
void DrawMolecules(TPixel liquid, TPixel gas) {
  const std::int64_t count = MoleculeCount();
  const std::int64_t rd = SystemRd;
  for (std::int64_t k = 1; k <= count; ++k) {
    const DravikCore::TAtomRec& atom = DravikCore::Atoms[k];
    const auto px = FramePixel(atom.X);
    const auto py = FramePixel(atom.Y);
    if (!px || !py) continue;
    ViewBackScreen.FillEllipse(*px - rd, *py - rd, *px + rd, *py + rd,
                               DravikCore::IsGas(atom) ? gas : liquid);
  }
}

// The movable lid as a dark bar across the vessel at its height, three
// pixels thick, over the molecules.
void DrawLid() {
  const auto py = FramePixel(DravikCore::LidY);
  if (!py) return;
  ViewBackScreen.FillRect(0, *py - 1, TScreenBuffer::Width, *py + 2, LidPixel);
}

}  // namespace

std::int32_t ToScreen(long double x) {
  ClearFloatFlags();
  const long double v = ScreenValue(x);
  CheckFloatFlags();
  const std::int64_t pixel = RoundPixel(v);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      pixel, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void ClearBackScreen(DravikBase::IPicture& picture) {
  const TPixel buttonFace = SystemBackColor.ButtonFace ? picture.ButtonFaceColor() : 0;
  ViewBackScreen.Fill(ColorPixel(SystemBackColor, buttonFace));
}

void DrawFrame(DravikBase::IPanelReads& panels, DravikBase::IPicture& picture) {
  // Everything the window is asked for comes first: the check boxes as they
  // are now, and the button-face colour if a colour in use stands for it.
  const bool showArea = panels.Checked(TControl::ViewStartSquareCheckBox);
  const bool showCentre = panels.Checked(TControl::ViewStartCenterCheckBox);
  const bool needButtonFace = (showArea && SystemSquareColor.ButtonFace) ||
                              SystemPhase1Color.ButtonFace || SystemPhase2Color.ButtonFace;
  const TPixel buttonFace = needButtonFace ? picture.ButtonFaceColor() : 0;

  // A frame raises no error: what has no pixel is not drawn (FramePixel).
  // The flags its arithmetic sets on the way (a far molecule's overflow, the
  // centre of no molecules) are cleared, so that no one takes them for theirs.
  if (showArea) DrawArea(ColorPixel(SystemSquareColor, buttonFace));
  if (showCentre) DrawMassCentre();
  DrawMolecules(ColorPixel(SystemPhase1Color, buttonFace),
                ColorPixel(SystemPhase2Color, buttonFace));
  if (DravikCore::StartLid != 0) DrawLid();
  ClearFloatFlags();

  picture.ShowFrame(ViewBackScreen.Pixels(), TScreenBuffer::Width, TScreenBuffer::Height);
}

}  // namespace DravikRender
