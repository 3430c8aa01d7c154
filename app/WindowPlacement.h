// Where the live views' window goes beside the main window: in the screen's
// free space, whole where it fits, else as a narrow column beside the
// picture whose rest scrolls.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace DravikApp {

struct TViewsPlacement {
  QRect Geometry;        ///< the views window's client area, in screen pixels; null: leave it
  bool Compact = false;  ///< one narrow column: the main graph and the counts first
};

/// The narrowest client area that takes the views' two columns side by
/// side, and the narrowest column of the compact layout.
inline constexpr int WideViewsWidth = 600;
inline constexpr int CompactViewsWidth = 280;

/// The views' client area for a screen whose free area is `screen`, with the
/// main window's frame at `mainFrame` and the desktop's decorations of a
/// window `decorations` (title bar and borders; none without a window
/// manager). `preferred` is the size the views ask for. Beside the main
/// window on the right when the two columns fit there; else below it when
/// they fit there; else the compact column on the right, as wide as the
/// free space allows but never narrower than CompactViewsWidth (it then
/// covers the main window's right edge, the picture's least used part).
/// On a screen narrower than the main window itself nothing fits beside
/// it: the views keep their size, and the platform places them (a null
/// Geometry).
TViewsPlacement PlaceViews(const QRect& screen, const QRect& mainFrame, const QMargins& decorations,
                           const QSize& preferred);

}  // namespace DravikApp
