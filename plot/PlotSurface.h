// The drawing surface of the plot picture: a pixel buffer with a pen, filled
// rectangles and clipped 1-pixel lines.
#pragma once

#include <cstdint>
#include <vector>

namespace DravikPlot {

/// Colours as 0xAARRGGBB.
inline constexpr std::uint32_t SilverColor = 0xFFC0C0C0u;
inline constexpr std::uint32_t BlueColor = 0xFF0000FFu;

/// A width x height picture, rows top to bottom. Lines are classic raster
/// lines: from the current point to a point, the start pixel is painted and
/// the end pixel is not; one pixel per step along the longer axis, the other
/// coordinate that of the exact line rounded to nearest, a tie going back
/// toward the start. Everything outside the picture is clipped.
class TPlotSurface {
 public:
  /// Lines whose end points lie within this distance of the origin are drawn
  /// exactly, as if the picture were unbounded and then cut; beyond it a
  /// segment is first cut in 80-bit arithmetic to a square of half that size
  /// (exact for horizontal and vertical lines, accurate to the pixel for
  /// lines with one end near the picture).
  static constexpr std::int64_t ExactLimit = std::int64_t{1} << 60;

  TPlotSurface(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::vector<std::uint32_t>& Pixels() { return pixels_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
  std::uint32_t Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  void SetPenColor(std::uint32_t color) { pen_ = color; }

  /// Fills x in [left, right) and y in [top, bottom), clipped: a rectangle
  /// whose outline and inside have the same colour.
  void FillRect(int left, int top, int right, int bottom, std::uint32_t color);

  /// Sets the current point. Coordinates are whole numbers or infinities
  /// (points far beyond the picture); other values are rounded to nearest.
  void MoveTo(long double x, long double y);
  /// Draws from the current point to (x, y) without its end pixel, in the pen
  /// colour, and makes (x, y) the current point. A NaN coordinate draws
  /// nothing.
  void LineTo(long double x, long double y);

  /// The segment from (x0, y0) to (x1, y1) without its end pixel, for
  /// coordinates within +-ExactLimit.
  void DrawLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

 private:
  void DrawFarLine(long double x0, long double y0, long double x1, long double y1);

  int width_, height_;
  std::vector<std::uint32_t> pixels_;
  std::uint32_t pen_ = 0xFF000000u;
  long double curX_ = 0, curY_ = 0;
  // The current point as whole numbers, when it lies within ExactLimit.
  std::int64_t curIX_ = 0, curIY_ = 0;
  bool curExact_ = true;
};

}  // namespace DravikPlot
