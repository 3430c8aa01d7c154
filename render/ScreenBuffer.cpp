#include "render/ScreenBuffer.h"

#include <algorithm>

using DravikBase::TPixel;

namespace DravikRender {

TScreenBuffer ViewBackScreen;

namespace {

__extension__ typedef __int128 TInt128;
__extension__ typedef unsigned __int128 TUInt128;

// Box edges are 64-bit, so every width, offset and square below fits 128 bits
// and every product of two of them fits 256 bits.
struct TUInt256 {
  TUInt128 Hi, Lo;
};

constexpr TUInt128 Low64 = ~std::uint64_t{0};

TUInt256 Multiply(TUInt128 a, TUInt128 b) {
  const TUInt128 a0 = a & Low64, a1 = a >> 64;
  const TUInt128 b0 = b & Low64, b1 = b >> 64;
  const TUInt128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const TUInt128 mid = (p00 >> 64) + (p01 & Low64) + (p10 & Low64);
  return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | (p00 & Low64)};
}

// a * b <= c * d, exactly.
bool ProductNotGreater(TUInt128 a, TUInt128 b, TUInt128 c, TUInt128 d) {
  if (((a | b | c | d) >> 64) == 0) return a * b <= c * d;  // the usual, small case
  const TUInt256 left = Multiply(a, b), right = Multiply(c, d);
  return left.Hi < right.Hi || (left.Hi == right.Hi && left.Lo <= right.Lo);
}

TUInt128 Square(TInt128 v) {
  const TUInt128 m = v < 0 ? static_cast<TUInt128>(-v) : static_cast<TUInt128>(v);
  return m * m;
}

int ClipTo(std::int64_t v, int limit) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, limit));
}

}  // namespace

void TScreenBuffer::Fill(TPixel color) { pixels_.fill(color); }

void TScreenBuffer::FillSpan(int y, int x0, int x1, TPixel color) {
  TPixel* row = pixels_.data() + Index(0, y);
  std::fill(row + x0, row + x1, color);
}

void TScreenBuffer::FillRect(std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom, TPixel color) {
  const int x0 = ClipTo(left, Width), x1 = ClipTo(right, Width);
  const int y0 = ClipTo(top, Height), y1 = ClipTo(bottom, Height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) FillSpan(y, x0, x1, color);
}

// With w = right - left and h = bottom - top, and the doubled offsets of the
// pixel centre from the ellipse centre dx = 2x + 1 - left - right and
// dy = 2y + 1 - top - bottom, the pixel is inside when
//   dx^2 * h^2 + dy^2 * w^2 <= w^2 * h^2,   i.e.   dx^2 * h^2 <= (h^2 - dy^2) * w^2.
// Each row of the ellipse is one run of pixels symmetric about the centre, so
// a binary search finds its left end and the mirror gives the right end.
// Returns false for a row the ellipse misses; else its first column.
static bool EllipseRowStart(TInt128 l, TInt128 t, TInt128 r, TInt128 b, TInt128 y, TInt128& first) {
  const TUInt128 w2 = Square(r - l), h2 = Square(b - t);
  // The column nearest the centre from the left; every non-empty row holds it.
  const TInt128 middle = (l + r - 1) >> 1;
  const TUInt128 rowRoom = h2 - Square(2 * y + 1 - t - b);  // > 0 inside the box
  auto inside = [&](TInt128 x) {
    return ProductNotGreater(Square(2 * x + 1 - l - r), h2, rowRoom, w2);
  };
  if (!inside(middle)) return false;  // a thin ellipse can miss a row of its box
  TInt128 lo = l, hi = middle;
  while (lo < hi) {
    const TInt128 mid = lo + (hi - lo) / 2;
    if (inside(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  first = lo;
  return true;
}

// The test depends only on the pixel's offsets from the box's corner and on
// w and h, so an ellipse's runs, worked out once relative to its box, serve
// every box of the same size: a frame draws a thousand molecules of one size.
// Only the visible rows are visited.
void TScreenBuffer::FillEllipse(std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom, TPixel color) {
  if (left >= right || top >= bottom) return;
  if (left >= Width || right <= 0 || top >= Height || bottom <= 0) return;

  const TInt128 l = left, r = right, t = top, b = bottom;
  const int y0 = ClipTo(top, Height), y1 = ClipTo(bottom, Height);
  const auto fill = [&](int y, TInt128 first) {
    const TInt128 last = l + r - 1 - first;  // inclusive
    const TInt128 x0 = std::max<TInt128>(first, 0), x1 = std::min<TInt128>(last + 1, Width);
    if (x0 < x1) FillSpan(y, static_cast<int>(x0), static_cast<int>(x1), color);
  };
  if (r - l > MaxRunsSide || b - t > MaxRunsSide) {
    for (int y = y0; y < y1; ++y) {
      TInt128 first;
      if (EllipseRowStart(l, t, r, b, y, first)) fill(y, first);
    }
    return;
  }
  const int w = static_cast<int>(r - l), h = static_cast<int>(b - t);
  if (w != runsWidth_ || h != runsHeight_) {
    runs_.assign(static_cast<std::size_t>(h), -1);
    for (int y = 0; y < h; ++y) {
      TInt128 first;
      if (EllipseRowStart(0, 0, w, h, y, first))
        runs_[static_cast<std::size_t>(y)] = static_cast<int>(first);
    }
    runsWidth_ = w;
    runsHeight_ = h;
  }
  for (int y = y0; y < y1; ++y) {
    const int first = runs_[static_cast<std::size_t>(y - top)];
    if (first >= 0) fill(y, l + first);
  }
}

}  // namespace DravikRender
