// Raster lines of the plot surface: known small lines, the clipped loop
// against a per-column reference, far end points and filled rectangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>

#include "plot/PlotSurface.h"

namespace {

using namespace DravikPlot;

constexpr std::uint32_t Pen = 0xFF0000FFu;
constexpr long double Inf = std::numeric_limits<long double>::infinity();

using TPixels = std::set<std::pair<int, int>>;

TPixels Painted(const TPlotSurface& s) {
  TPixels out;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.Pixel(x, y) == Pen) out.insert({x, y});
  return out;
}

TPixels Draw(int w, int h, long double x0, long double y0, long double x1, long double y1) {
  TPlotSurface s(w, h);
  s.SetPenColor(Pen);
  s.MoveTo(x0, y0);
  s.LineTo(x1, y1);
  return Painted(s);
}

// The pixels inside a w x h picture of the unclipped line, found column by
// column (row by row for steep lines) from the exact rational line: pixel k
// along the longer axis has its other coordinate at dv k / du rounded to
// nearest, a tie going back toward the start.
TPixels Reference(int w, int h, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                  std::int64_t y1) {
  __extension__ typedef __int128 Wide;
  TPixels out;
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  if (dx == 0 && dy == 0) return out;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const std::int64_t du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
  const std::int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
  const Wide adu = du < 0 ? -Wide(du) : Wide(du), adv = dv < 0 ? -Wide(dv) : Wide(dv);
  const int major = xMajor ? w : h, minor = xMajor ? h : w;
  for (int u = 0; u < major; ++u) {
    const Wide k = du > 0 ? Wide(u) - u0 : Wide(u0) - u;
    if (k < 0 || k >= adu) continue;
    const Wide o = (2 * adv * k + adu - 1) / (2 * adu);
    const Wide v = dv < 0 ? Wide(v0) - o : Wide(v0) + o;
    if (v < 0 || v >= minor) continue;
    out.insert(xMajor ? std::pair<int, int>{u, int(v)} : std::pair<int, int>{int(v), u});
  }
  return out;
}

TEST(RasterLine, KnownSmallLines) {
  const struct {
    const char* name;
    int x0, y0, x1, y1;
    TPixels pixels;
  } cases[] = {
      {"shallow, ties stay back", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"the same line backwards", 4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}}},
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}}},
      {"diagonal up", 1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}}},
      {"horizontal", 2, 1, 6, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"vertical upward", 3, 5, 3, 2, {{3, 5}, {3, 4}, {3, 3}}},
      {"one step", 5, 5, 6, 5, {{5, 5}}},
      {"zero length paints nothing", 5, 5, 5, 5, {}},
      {"clipped on the left and at the top", -2, 2, 3, -3, {{0, 0}}},
      {"end just beyond the right edge", 7, 0, 10, 0, {{7, 0}, {8, 0}, {9, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Draw(10, 6, c.x0, c.y0, c.x1, c.y1), c.pixels);
  }
}

TEST(RasterLine, ClippedLoopMatchesTheUnclippedLine) {
  std::mt19937_64 random(7);
  const int w = 40, h = 30;
  auto near = [&] { return std::int64_t(random() % 200) - 80; };
  auto far = [&] {
    const std::int64_t m = std::int64_t(1) << (random() % 60);
    return std::int64_t(random() % std::uint64_t(2 * m + 1)) - m;
  };
  for (int i = 0; i < 20000; ++i) {
    const bool wide = i % 4 == 3;
    const std::int64_t x0 = near(), y0 = near();
    const std::int64_t x1 = wide ? far() : near(), y1 = wide ? far() : near();
    TPlotSurface s(w, h);
    s.SetPenColor(Pen);
    s.DrawLine(x0, y0, x1, y1);
    ASSERT_EQ(Painted(s), Reference(w, h, x0, y0, x1, y1))
        << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
  }
}

// Beyond ExactLimit a segment is cut in 80-bit arithmetic first; with one end
// in or near the picture it still gives the pixels of the exact line.
TEST(RasterLine, CutOfAFarEndKeepsThePixels) {
  std::mt19937_64 random(11);
  const int w = 40, h = 30;
  const std::int64_t limit = TPlotSurface::ExactLimit;
  for (int i = 0; i < 5000; ++i) {
    const std::int64_t x0 = std::int64_t(random() % 60) - 10, y0 = std::int64_t(random() % 50) - 10;
    auto far = [&] {
      const std::int64_t v = limit + std::int64_t(random() % std::uint64_t(3 * limit));
      return random() % 2 ? v : -v;
    };
    auto any = [&] { return std::int64_t(random() % std::uint64_t(4 * limit)) - 2 * limit; };
    const bool farX = random() % 2;
    const std::int64_t x1 = farX ? far() : any(), y1 = farX ? any() : far();
    TPlotSurface s(w, h);
    s.SetPenColor(Pen);
    const bool outward = random() % 2;
    s.MoveTo(outward ? x0 : x1, outward ? y0 : y1);
    s.LineTo(outward ? x1 : x0, outward ? y1 : y0);
    const TPixels expected =
        outward ? Reference(w, h, x0, y0, x1, y1) : Reference(w, h, x1, y1, x0, y0);
    ASSERT_EQ(Painted(s), expected)
        << "(" << x0 << ", " << y0 << ") and (" << x1 << ", " << y1 << ")";
  }
}

TEST(RasterLine, FarEndPointsAreClippedWithoutOverflow) {
  TPixels row5, diagonal;
  for (int x = 0; x < 10; ++x) row5.insert({x, 5});
  for (int i = 0; i < 6; ++i) diagonal.insert({i, i});
  EXPECT_EQ(Draw(10, 6, -Inf, 5, Inf, 5), row5);
  EXPECT_EQ(Draw(10, 6, 0, 5, Inf, 5), row5);
  EXPECT_EQ(Draw(10, 6, Inf, 5, -1, 5), row5);
  EXPECT_EQ(Draw(10, 6, -1e30L, -1e30L, 1e30L, 1e30L), diagonal);
  EXPECT_EQ(Draw(10, 6, 0, 0, 0x1p70L, 0x1p70L), diagonal);
  EXPECT_EQ(Draw(10, 6, 0, -Inf, 0, Inf),
            (TPixels{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
  EXPECT_EQ(Draw(10, 6, -1e4000L, -1e4000L, -1e4000L, 1e4000L), TPixels{});
  EXPECT_EQ(Draw(10, 6, 2, 2, std::numeric_limits<long double>::quiet_NaN(), 3), TPixels{});
}

TEST(RasterLine, LineToContinuesFromTheLastPoint) {
  TPlotSurface s(10, 6);
  s.SetPenColor(Pen);
  s.MoveTo(1, 1);
  s.LineTo(4, 1);
  s.LineTo(4, 4);
  s.LineTo(-Inf, 4);
  s.LineTo(1, 1);  // from a far point back in: flat at y = 1 by then
  TPixels expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3},
                      {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4}, {0, 1}};
  EXPECT_EQ(Painted(s), expected);
}

TEST(Surface, FillRectIsClippedAndLeavesTheRightAndBottomEdges) {
  TPlotSurface s(10, 6, 0);
  s.FillRect(-5, 2, 3, 100, Pen);
  TPixels expected;
  for (int y = 2; y < 6; ++y)
    for (int x = 0; x < 3; ++x) expected.insert({x, y});
  EXPECT_EQ(Painted(s), expected);
  s.FillRect(20, 0, 30, 6, 0);  // wholly outside: nothing
  s.FillRect(5, 0, 2, 6, 0);    // right before left: nothing
  EXPECT_EQ(Painted(s), expected);
  s.FillRect(0, 0, 10, 6, Pen);
  EXPECT_EQ(Painted(s).size(), 60u);
}

}  // namespace
