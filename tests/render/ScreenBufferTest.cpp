// The two shapes of the pixel surface: which pixels a box covers, clipping,
// and boxes far outside the picture.
#include <cstdint>
#include <limits>

#include "tests/render/RenderTestSupport.h"

using DravikBase::TPixel;

namespace DravikRenderTest {
namespace {

using DravikRender::ScreenSize;
using DravikRender::TScreenBuffer;

constexpr TPixel Ink = 0xFF123456u;

// The definition of an inscribed ellipse, pixel by pixel, for small boxes.
bool InsideEllipse(std::int64_t x, std::int64_t y, std::int64_t l, std::int64_t t, std::int64_t r,
                   std::int64_t b) {
  if (x < l || x >= r || y < t || y >= b) return false;
  const std::int64_t w = r - l, h = b - t;
  const std::int64_t dx = 2 * x + 1 - l - r, dy = 2 * y + 1 - t - b;
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

class ScreenBufferTest : public RenderTest {
 protected:
  TScreenBuffer& screen = DravikRender::ViewBackScreen;
};

TEST_F(ScreenBufferTest, RectangleCoversLeftToRightMinusOneAndTopToBottomMinusOne) {
  screen.FillRect(10, 20, 13, 22, Ink);
  EXPECT_EQ(Pattern(9, 19, 14, 23, Ink), "...../.XXX./.XXX./.....");
  EXPECT_EQ(Count(Ink), 6);
}

TEST_F(ScreenBufferTest, RectanglesSharingAnEdgeTileWithoutGapOrOverlap) {
  screen.FillRect(0, 0, 23, 10, 1);
  screen.FillRect(23, 0, 47, 10, 2);
  EXPECT_EQ(Count(1), 230);
  EXPECT_EQ(Count(2), 240);
  EXPECT_EQ(At(22, 5), 1u);
  EXPECT_EQ(At(23, 5), 2u);
}

TEST_F(ScreenBufferTest, DiscsOfSideFourAndEight) {
  screen.FillEllipse(98, 198, 102, 202, Ink);
  EXPECT_EQ(Pattern(97, 197, 103, 203, Ink),
            "....../"
            "..XX../"
            ".XXXX./"
            ".XXXX./"
            "..XX../"
            "......");
  screen.Fill(0);
  screen.FillEllipse(300, 300, 308, 308, Ink);
  EXPECT_EQ(Pattern(300, 300, 308, 308, Ink),
            "..XXXX../"
            ".XXXXXX./"
            "XXXXXXXX/"
            "XXXXXXXX/"
            "XXXXXXXX/"
            "XXXXXXXX/"
            ".XXXXXX./"
            "..XXXX..");
  EXPECT_EQ(Count(Ink), 52);
}

// Every small box near the top left corner, fully inside, straddling the
// edges or outside, against the definition; this covers odd and even sizes,
// thin ellipses whose outer rows are empty, and the clipping.
TEST_F(ScreenBufferTest, EllipseMatchesItsDefinitionForEverySmallBox) {
  for (std::int64_t l = -4; l <= 3; ++l)
    for (std::int64_t t = -4; t <= 3; t += 7)
      for (std::int64_t w = -1; w <= 11; ++w)
        for (std::int64_t h = -1; h <= 11; ++h) {
          screen.Fill(0);
          screen.FillEllipse(l, t, l + w, t + h, Ink);
          for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
              ASSERT_EQ(At(x, y) == Ink, InsideEllipse(x, y, l, t, l + w, t + h))
                  << "box " << l << "," << t << " " << w << "x" << h << " pixel " << x << "," << y;
        }
}

TEST_F(ScreenBufferTest, ShapesAreClippedAtEveryEdge) {
  const std::int64_t last = ScreenSize - 1;
  // A side-4 disc centred on a corner keeps its inner quarter, whose one
  // corner pixel is empty.
  screen.FillEllipse(-2, -2, 2, 2, Ink);
  screen.FillEllipse(last - 1, last - 1, last + 3, last + 3, Ink);
  EXPECT_EQ(Pattern(0, 0, 3, 3, Ink), "XX./X../...");
  EXPECT_EQ(Pattern(last - 2, last - 2, ScreenSize, ScreenSize, Ink), ".../..X/.XX");
  EXPECT_EQ(Count(Ink), 6);

  screen.Fill(0);
  screen.FillRect(-5, 690, 3, 705, Ink);
  EXPECT_EQ(Count(Ink), 3 * 10);
}

struct TEmptyBox {
  const char* name;
  std::int64_t l, t, r, b;
};

TEST_F(ScreenBufferTest, EmptyInvertedAndOutsideBoxesDrawNothing) {
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const TEmptyBox boxes[] = {
      {"zero width", 100, 100, 100, 104},
      {"zero size", 100, 100, 100, 100},
      {"inverted (negative radius)", 102, 102, 98, 98},
      {"left of the picture", -10, 10, 0, 20},
      {"below the picture", 10, 700, 20, 710},
      {"far right", big - 10, 0, big, 700},
      {"far above", 0, -big, 700, -big + 10},
  };
  for (const TEmptyBox& box : boxes) {
    screen.FillEllipse(box.l, box.t, box.r, box.b, Ink);
    screen.FillRect(box.l, box.t, box.r, box.b, Ink);
    EXPECT_EQ(Count(Ink), 0) << box.name;
  }
}

// Boxes wider than 2^32 take the exact wide arithmetic; the result must still
// be the right shape where it crosses the picture.
TEST_F(ScreenBufferTest, HugeEllipsesKeepTheirShapeInThePicture) {
  constexpr std::int64_t R = std::int64_t{1} << 40;
  // Centred in the picture: covers it all.
  screen.FillEllipse(350 - R, 350 - R, 350 + R, 350 + R, Ink);
  EXPECT_EQ(Count(Ink), ScreenSize * ScreenSize);

  // Centred far left, its right end at x = 201 on the middle rows: the curve
  // is straight to far below a pixel there, so columns 0..200 are filled.
  screen.Fill(0);
  screen.FillEllipse(-2 * R - 100, 350 - R - 150, 201, 350 + R + 151, Ink);
  EXPECT_EQ(Count(Ink), 201 * ScreenSize);
  EXPECT_EQ(At(200, 0), Ink);
  EXPECT_EQ(At(201, 699), 0u);

  // The widest boxes the 64-bit edges allow.
  screen.Fill(0);
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  screen.FillEllipse(lo, lo, hi, hi, Ink);
  EXPECT_EQ(Count(Ink), ScreenSize * ScreenSize);
  screen.Fill(0);
  screen.FillRect(lo, lo, hi, hi, Ink);
  EXPECT_EQ(Count(Ink), ScreenSize * ScreenSize);
}

}  // namespace
}  // namespace DravikRenderTest
