/*
 * Tries the places in a fixed order and returns the first that fits: right of the main window,
 * below it, then a column that is made to fit. Space is measured between outer frames; the
 * decorations are taken off it for the client area's size and added to the origin for its
 * position. The result depends on the arguments alone, and no window is moved here.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace DravikApp {

namespace {

// Between the two windows' frames.
constexpr int Gap = 4;

}  // namespace

TViewsPlacement PlaceViews(const QRect& screen, const QRect& mainFrame, const QMargins& decorations,
                           const QSize& preferred) {
  const int across = decorations.left() + decorations.right();
  const int down = decorations.top() + decorations.bottom();
  TViewsPlacement place;
  if (screen.width() < mainFrame.width()) return place;

  // Beside the main window, on the right.
  const int rightFrameLeft = std::max(screen.left(), mainFrame.right() + 1 + Gap);
  // QRect::right() is the last pixel inside, hence the + 1. With a screen from 0 to 1365, a main
  // frame 1200 wide at 0 and no decorations, the frame starts at 1204 and 162 pixels remain.
  const int rightWidth = screen.right() + 1 - rightFrameLeft - across;
  const int fullHeight = screen.height() - down;
  if (rightWidth >= WideViewsWidth) {
    place.Geometry =
        QRect(rightFrameLeft + decorations.left(), screen.top() + decorations.top(),
              std::min(preferred.width(), rightWidth), std::min(preferred.height(), fullHeight));
    return place;
  }

  // Below it, across the screen.
  const int belowFrameTop = std::max(screen.top(), mainFrame.bottom() + 1 + Gap);
  const int belowHeight = screen.bottom() + 1 - belowFrameTop - down;
  if (belowHeight >= 400 && screen.width() - across >= WideViewsWidth) {
    place.Geometry = QRect(screen.left() + decorations.left(), belowFrameTop + decorations.top(),
                           std::min(preferred.width(), screen.width() - across),
                           std::min(preferred.height(), belowHeight));
    return place;
  }

  // A column on the right, over the main window's edge if it must.
  place.Compact = true;
  // Those 162 pixels are raised to 280, so the column starts at 1086 and covers 114 pixels of the
  // main window.
  const int width = std::max(rightWidth, CompactViewsWidth);
  const int frameLeft = screen.right() + 1 - width - across;
  place.Geometry =
      QRect(frameLeft + decorations.left(), screen.top() + decorations.top(), width, fullHeight);
  return place;
}

}  // namespace DravikApp
