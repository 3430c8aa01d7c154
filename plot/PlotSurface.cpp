#include "plot/PlotSurface.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace DravikPlot {
namespace {

__extension__ typedef __int128 Wide;

std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

bool WithinExact(long double v) {
  return std::fabs(v) <= static_cast<long double>(TPlotSurface::ExactLimit);
}

// v rounded to the nearest whole number (ties to even), for |v| <= 2^62:
// see TAxisMap::Pixel.
std::int64_t ToInt(long double v) {
  constexpr long double Shift = 0x1.8p63L;
  return static_cast<std::int64_t>((v + Shift) - Shift);
}

}  // namespace

TPlotSurface::TPlotSurface(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), fill) {}

void TPlotSurface::FillRect(int left, int top, int right, int bottom, std::uint32_t color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right) return;
  for (int y = top; y < bottom; ++y)
    std::fill(pixels_.begin() + std::ptrdiff_t(y) * width_ + left,
              pixels_.begin() + std::ptrdiff_t(y) * width_ + right, color);
}

void TPlotSurface::MoveTo(long double x, long double y) {
  curX_ = x;
  curY_ = y;
  curExact_ = WithinExact(x) && WithinExact(y);  // false for a NaN too
  if (curExact_) {
    curIX_ = ToInt(x);
    curIY_ = ToInt(y);
  }
}

void TPlotSurface::LineTo(long double x, long double y) {
  const long double x0 = curX_, y0 = curY_;
  const std::int64_t ix0 = curIX_, iy0 = curIY_;
  const bool exact0 = curExact_;
  MoveTo(x, y);
  if (exact0 && curExact_)
    DrawLine(ix0, iy0, curIX_, curIY_);
  else if (!(std::isnan(x0) || std::isnan(y0) || std::isnan(x) || std::isnan(y)))
    DrawFarLine(x0, y0, x, y);
}

// Pixel k of the segment (k = 0 .. du - 1 along the longer axis u) lies at
//   u = u0 + su * k,   v = v0 + sv * o(k),   o(k) = floor((2 dv k + du - 1) / (2 du)),
// which is dv * k / du rounded to nearest with a tie going down, that is back
// toward the start: the pixels of the classic error-term loop. o(k) never
// decreases, so the pixels inside the picture are those of one range of k,
// found from the two clip conditions; the loop then starts at its first k
// with the error term that the full loop would have there.
void TPlotSurface::DrawLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return;
  const bool xMajor = Abs64(dx) >= Abs64(dy);
  const std::int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
  const std::int64_t du = Abs64(xMajor ? dx : dy), dv = Abs64(xMajor ? dy : dx);
  const int su = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int sv = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t uMax = (xMajor ? width_ : height_) - 1;
  const std::int64_t vMax = (xMajor ? height_ : width_) - 1;

  // Along u: inside the picture and before the end pixel.
  std::int64_t kLo = 0, kHi = du - 1;
  if (su > 0) {
    kLo = std::max(kLo, -u0);
    kHi = std::min(kHi, uMax - u0);
  } else {
    kLo = std::max(kLo, u0 - uMax);
    kHi = std::min(kHi, u0);
  }
  if (kLo > kHi) return;

  // Along v: offsets o in [oLo, oHi] keep v inside the picture.
  const std::int64_t oLo = sv > 0 ? -v0 : v0 - vMax;
  const std::int64_t oHi = sv > 0 ? vMax - v0 : v0;
  if (oHi < 0) return;
  const Wide twoDu = Wide(2) * du, twoDv = Wide(2) * dv;
  if (oLo > 0) {  // o(k) >= oLo  <=>  2 dv k >= 2 du oLo - du + 1
    if (dv == 0) return;
    const Wide need = twoDu * oLo - du + 1;
    kLo = std::max<std::int64_t>(kLo, std::int64_t((need + twoDv - 1) / twoDv));
  }
  if (dv > 0) {  // o(k) <= oHi  <=>  2 dv k <= 2 du oHi + du
    const Wide limit = (twoDu * oHi + du) / twoDv;
    if (limit < kHi) kHi = std::int64_t(limit);
  }
  if (kLo > kHi) return;

  const Wide start = twoDv * kLo + du - 1;
  std::int64_t o = std::int64_t(start / twoDu);
  std::int64_t r = std::int64_t(start % twoDu);  // < 2 du <= 2^62
  const std::int64_t stepR = std::int64_t(twoDv), wrapR = std::int64_t(twoDu);

  const std::ptrdiff_t strideU = xMajor ? 1 : width_;
  const std::ptrdiff_t strideV = xMajor ? width_ : 1;
  const std::ptrdiff_t stepU = su * strideU, stepV = sv * strideV;
  const std::int64_t u = u0 + su * kLo, v = v0 + sv * o;
  std::uint32_t* p = pixels_.data() + std::ptrdiff_t(u) * strideU + std::ptrdiff_t(v) * strideV;
  for (std::int64_t k = kLo; k <= kHi; ++k) {
    *p = pen_;
    p += stepU;
    r += stepR;
    if (r >= wrapR) {
      r -= wrapR;
      p += stepV;
    }
  }
}

// A segment with an end point beyond ExactLimit (up to infinities) is first
// cut to the square of +-ExactLimit/2: each end point outside it is moved
// along the line to where the segment enters the square, and the exact loop
// draws the rest. A cut end point lies far outside the picture, so whether its
// pixel is painted does not matter. The crossing with an edge is computed
// from the edge's own coordinate and the slope: horizontal and vertical lines
// stay exact, and a line with one end near the picture tilts by some 2^-59 at
// most, which moves no pixel unless the exact line passes within a tiny
// fraction of a pixel of a tie. A line with both ends far out in both
// coordinates carries the rounding of its 80-bit end points and may be off
// by more.
void TPlotSurface::DrawFarLine(long double x0, long double y0, long double x1, long double y1) {
  // Held to a quarter of the largest real, no difference overflows.
  const long double far = LDBL_MAX / 4;
  auto hold = [far](long double v) { return std::clamp(v, -far, far); };
  x0 = hold(x0), y0 = hold(y0), x1 = hold(x1), y1 = hold(y1);
  const long double box = static_cast<long double>(ExactLimit / 2);
  auto outside = [box](long double x, long double y) {
    return x < -box || x > box || y < -box || y > box;
  };
  // Moves (px, py) toward (qx, qy) onto the square; false when the segment
  // misses it.
  auto enter = [box](long double& px, long double& py, long double qx, long double qy) {
    const long double dx = qx - px, dy = qy - py;
    long double tx = -1, ty = -1, ex = 0, ey = 0;
    if (px < -box || px > box) {
      if (dx == 0) return false;
      ex = px < -box ? -box : box;
      tx = (ex - px) / dx;
    }
    if (py < -box || py > box) {
      if (dy == 0) return false;
      ey = py < -box ? -box : box;
      ty = (ey - py) / dy;
    }
    if (tx > 1 || ty > 1) return false;
    long double nx, ny;
    if (tx >= ty) {  // enters through a vertical edge
      nx = ex;
      ny = py + (ex - px) * (dy / dx);
    } else {
      ny = ey;
      nx = px + (ey - py) * (dx / dy);
    }
    if (!(std::fabs(nx) <= 2 * box && std::fabs(ny) <= 2 * box)) return false;
    px = nx;
    py = ny;
    return true;
  };
  long double ax = x0, ay = y0, bx = x1, by = y1;
  if (outside(x0, y0) && !enter(ax, ay, x1, y1)) return;
  if (outside(x1, y1) && !enter(bx, by, x0, y0)) return;
  if (!(WithinExact(ax) && WithinExact(ay) && WithinExact(bx) && WithinExact(by))) return;
  DrawLine(ToInt(ax), ToInt(ay), ToInt(bx), ToInt(by));
}

}  // namespace DravikPlot
