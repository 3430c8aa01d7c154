// A 700 by 700 pixel surface with the two filled shapes the frame is made
// of: rectangles and ellipses, each in one flat colour.
//
// A shape's box is left, top, right, bottom with the right and bottom edges
// exclusive: a rectangle covers the columns left..right-1 and the rows
// top..bottom-1, and an ellipse is inscribed in that same area, so
// neighbouring boxes that share an edge value tile without gap or overlap.
// Everything outside the surface is clipped; an empty or inverted box draws
// nothing. Box coordinates are 64-bit so that shapes far outside the picture
// stay far outside instead of wrapping into it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/WindowRoles.h"

namespace DravikRender {

using DravikBase::TPixel;

/// Side of the square picture in pixels; ConstL spans exactly this many.
inline constexpr int ScreenSize = 700;

class TScreenBuffer {
 public:
  static constexpr int Width = ScreenSize;
  static constexpr int Height = ScreenSize;

  /// Width x Height pixels, rows top to bottom, 0xAARRGGBB.
  const TPixel* Pixels() const { return pixels_.data(); }
  /// The pixel at column x, row y; both must lie on the surface.
  TPixel Pixel(int x, int y) const { return pixels_[Index(x, y)]; }

  /// Fills the whole surface.
  void Fill(TPixel color);
  /// Fills the pixels of the box (left, top, right, bottom).
  void FillRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                TPixel color);
  /// Fills the ellipse inscribed in the box: pixel (x, y) is inside when its
  /// centre (x + 1/2, y + 1/2) lies in the closed ellipse with centre
  /// ((left + right) / 2, (top + bottom) / 2) and semi-axes (right - left) / 2
  /// and (bottom - top) / 2. Decided in exact integer arithmetic.
  void FillEllipse(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                   TPixel color);

 private:
  static std::size_t Index(int x, int y) {
    return static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x);
  }
  void FillSpan(int y, int x0, int x1, TPixel color);  // columns x0..x1-1

  /// Boxes up to this side keep their ellipse's runs (see FillEllipse).
  static constexpr int MaxRunsSide = 4 * Width;

  std::array<TPixel, static_cast<std::size_t>(Width) * Height> pixels_{};
  /// The first column of each row's run of the last ellipse's size, from
  /// the box's left edge; -1 for a row it misses.
  std::vector<int> runs_;
  int runsWidth_ = -1, runsHeight_ = -1;
};

/// The hidden back buffer every frame is drawn into before it is shown. It
/// lives for the whole process, so its content survives from one run to the
/// next; before the first drawing every pixel is 0.
extern TScreenBuffer ViewBackScreen;

}  // namespace DravikRender
