// Frames: model length to pixel and its floating-point errors, the occupied
// cells, the centre of mass and the molecules, their colours and stacking,
// clipping, and what has no pixel, which a frame leaves out.
#include <cmath>
#include <limits>

#include "tests/render/RenderTestSupport.h"

using DravikBase::TControl;
using DravikBase::TPixel;

namespace DravikRenderTest {
namespace {

using DravikBase::EFloatError;
using DravikBase::TFloatFault;
using DravikRender::ScreenSize;
using DravikRender::ToScreen;

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
constexpr int AllPixels = ScreenSize * ScreenSize;

void ExpectInvalid(const std::function<void()>& f, const std::string& what) {
  try {
    f();
    ADD_FAILURE() << what << ": no error";
  } catch (const EFloatError& e) {
    EXPECT_EQ(e.Fault(), TFloatFault::Invalid) << what;
    EXPECT_STREQ(e.what(), "Invalid floating point operation") << what;
  }
}

// ---- ToScreen --------------------------------------------------------------

class ToScreenTest : public RenderTest {};

TEST_F(ToScreenTest, DividesFirstAndRoundsTiesToEven) {
  DravikCore::ConstL = 700;
  struct {
    long double x;
    std::int32_t pixel;
  } const rows[] = {
      {0, 0},    {700, 700},  {350, 350},  {0.5L, 0}, {1.5L, 2}, {2.5L, 2},
      {3.5L, 4}, {-2.5L, -2}, {-3.5L, -4}, {2.4L, 2}, {2.6L, 3}, {-700, -700},
  };
  for (const auto& row : rows) {
    // Each row is a true tie (or not) after the division and the product.
    long double v = row.x / DravikCore::ConstL;
    v = v * 700;
    ASSERT_EQ(v, row.x) << "the mapping of " << static_cast<double>(row.x) << " is not exact";
    EXPECT_EQ(ToScreen(row.x), row.pixel) << static_cast<double>(row.x);
  }

  // The vessel of the shipped defaults spans the picture exactly.
  DravikCore::ConstL = 3e-6L;
  EXPECT_EQ(ToScreen(0), 0);
  EXPECT_EQ(ToScreen(3e-6L), 700);
  EXPECT_EQ(ToScreen(1.5e-6L), 350);
}

TEST_F(ToScreenTest, PixelsBeyondThirtyTwoBitsGiveTheNearestBound) {
  DravikCore::ConstL = 700;
  EXPECT_EQ(ToScreen(4294967296.0L + 350), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(ToScreen(-1e15L), std::numeric_limits<std::int32_t>::min());
}

TEST_F(ToScreenTest, NotFiniteOrBeyondSixtyFourBitsIsAnInvalidOperation) {
  DravikCore::ConstL = 700;
  const long double cases[] = {NaN, Inf, -Inf, 9.3e18L, -9.3e18L, 9223372036854775808.0L, 1e4000L};
  for (long double x : cases)
    ExpectInvalid([x] { ToScreen(x); }, "ToScreen(" + std::to_string(static_cast<double>(x)) + ")");
}

TEST_F(ToScreenTest, FlagsLeftBySomeoneElseAreNotTakenForItsOwn) {
  DravikCore::ConstL = 700;
  std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  EXPECT_EQ(ToScreen(35), 35);
}

// ---- occupied area -----------------------------------------------------------

class AreaTest : public RenderTest {};

TEST_F(AreaTest, DefaultGridCellEdgesTileThePicture) {
  UsePixelVessel();
  DravikCore::ConstL = 3e-6L;
  DravikCore::ConstQ = 1e-7L;
  DravikCore::SquareCount = 30;
  DravikCore::Square.SetSide(32);

  std::vector<int> edges;
  for (int i = 0; i <= 30; ++i) edges.push_back(ToScreen(static_cast<long double>(i) * 1e-7L));
  EXPECT_EQ(std::vector<int>(edges.begin(), edges.begin() + 8),
            (std::vector<int>{0, 23, 47, 70, 93, 117, 140, 163}));
  EXPECT_EQ(edges.back(), 700);
  for (int i = 1; i <= 30; ++i) {
    const int width = edges[i] - edges[i - 1];
    EXPECT_TRUE(width == 23 || width == 24) << "cell " << i << " is " << width << " wide";
  }

  // An asymmetric marking, so that swapped column and row indices show; the
  // border cells are marked too and must not be drawn.
  auto marked = [](int i, int j) { return (i % 3 == 1) != (j % 4 == 2); };
  for (int i = 0; i <= 31; ++i)
    for (int j = 0; j <= 31; ++j)
      DravikCore::Square[i][j] = (i == 0 || j == 0 || i == 31 || j == 31 || marked(i, j)) ? 1 : 0;
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  Frame();

  auto cellOf = [&edges](int pixel) {
    int i = 1;
    while (pixel >= edges[i]) ++i;
    return i;
  };
  for (int y = 0; y < ScreenSize; ++y)
    for (int x = 0; x < ScreenSize; ++x)
      ASSERT_EQ(At(x, y), marked(cellOf(x), cellOf(y)) ? Area : Back) << "pixel " << x << "," << y;
}

TEST_F(AreaTest, NothingIsDrawnWithoutCellsOrWithTheBoxCleared) {
  UsePixelVessel(7);
  DravikCore::Square[1][1] = 1;
  window.checks[TControl::ViewStartSquareCheckBox] = false;
  window.checks[TControl::ViewStartCenterCheckBox] = false;  // no molecules: no centre
  Frame();
  EXPECT_EQ(Count(Back), AllPixels);

  window.checks[TControl::ViewStartSquareCheckBox] = true;
  DravikCore::SquareCount = 0;
  Frame();
  EXPECT_EQ(Count(Back), AllPixels);
}

// ---- molecules, centre of mass, stacking ----------------------------------------

class FrameTest : public RenderTest {};

TEST_F(FrameTest, DiscsOfRadiusTwoAndTheCentreOfMassAtTwiceThat) {
  UsePixelVessel();
  PlaceMolecules({{100, 200}, {300, 400}});  // centre of mass at (200, 300)
  Frame();
  EXPECT_EQ(Pattern(98, 198, 102, 202, Liquid), ".XX./XXXX/XXXX/.XX.");
  EXPECT_EQ(Pattern(196, 296, 204, 304, Green),
            "..XXXX../"
            ".XXXXXX./"
            "XXXXXXXX/"
            "XXXXXXXX/"
            "XXXXXXXX/"
            "XXXXXXXX/"
            ".XXXXXX./"
            "..XXXX..");
  EXPECT_EQ(Count(Liquid), 2 * 12);
  EXPECT_EQ(Count(Green), 52);
  EXPECT_EQ(DravikCore::MassCenterX, 200);
  EXPECT_EQ(DravikCore::MassCenterY, 300);
}

TEST_F(FrameTest, MoleculesCoverTheCentreWhichCoversTheArea) {
  UsePixelVessel(7);                              // cells of 100 pixels
  DravikCore::Square[2][3] = 1;                   // columns 100..199, rows 200..299
  PlaceMolecules({{150, 250}, {152, 250, 101}});  // the gas one on top; centre (151, 250)
  Frame();
  EXPECT_EQ(At(150, 250), Gas);     // both molecules: the higher index wins
  EXPECT_EQ(At(148, 250), Liquid);  // the first molecule only
  EXPECT_EQ(At(147, 250), Green);   // the centre disc outside both molecules
  EXPECT_EQ(At(155, 250), Area);    // just outside the centre disc
  EXPECT_EQ(At(100, 200), Area);
  EXPECT_EQ(At(99, 200), Back);
  EXPECT_EQ(At(100, 300), Back);
}

TEST_F(FrameTest, GasFromMoreThanHundredFreeSteps) {
  UsePixelVessel();
  const std::int32_t steps[] = {0, 100, 101, 5000};
  const TPixel colours[] = {Liquid, Liquid, Gas, Gas};
  PlaceMolecules(
      {{100, 100, steps[0]}, {200, 100, steps[1]}, {300, 100, steps[2]}, {400, 100, steps[3]}});
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  Frame();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(At(100 * (k + 1), 100), colours[k]) << steps[k];
}

TEST_F(FrameTest, CheckBoxesAreReadInEveryFrameAndTheCentreOnlyComputedWhenShown) {
  UsePixelVessel(7);
  DravikCore::Square[1][1] = 1;
  PlaceMolecules({{400, 400}, {600, 600}});
  Frame();
  EXPECT_GT(Count(Area), 0);
  EXPECT_EQ(Count(Green), 52);
  EXPECT_EQ(DravikCore::MassCenterX, 500);

  DravikCore::MassCenterX = DravikCore::MassCenterY = 123;
  window.checks[TControl::ViewStartSquareCheckBox] = false;
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  window.reads.clear();
  Frame();
  EXPECT_EQ(Count(Area), 0);
  EXPECT_EQ(Count(Green), 0);
  EXPECT_EQ(Count(Liquid), 24);
  EXPECT_EQ(DravikCore::MassCenterX, 123);
  EXPECT_EQ(DravikCore::MassCenterY, 123);
  EXPECT_EQ(window.reads, (std::vector<std::string>{"checked ViewStartSquareCheckBox",
                                                    "checked ViewStartCenterCheckBox"}));
}

TEST_F(FrameTest, EachFrameIsShownOnceAndWhole) {
  UsePixelVessel();
  PlaceMolecules({{10, 10}});
  DravikRender::ClearBackScreen(window);
  EXPECT_TRUE(window.frames.empty());
  DravikRender::DrawFrame(window, window);
  ASSERT_EQ(window.frames.size(), 1u);
  EXPECT_TRUE(std::equal(window.frames[0].begin(), window.frames[0].end(),
                         DravikRender::ViewBackScreen.Pixels()));
  EXPECT_EQ(Count(Back) + Count(Liquid) + Count(Green), AllPixels);
}

TEST_F(FrameTest, ButtonFaceIsResolvedWhenDrawn) {
  UsePixelVessel();
  DravikRender::SystemBackColor = DravikRender::SysButtonFace;
  DravikRender::SystemPhase2Color = DravikRender::SysButtonFace;
  PlaceMolecules({{100, 100, 200}});
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  window.buttonFace = 0xFFD4D0C8u;
  Frame();
  EXPECT_EQ(Count(0xFFD4D0C8u), AllPixels);

  window.buttonFace = 0xFF202020u;  // the desktop's colour scheme changed
  DravikRender::SystemBackColor = DravikRender::Rgb(1, 2, 3);
  Frame();
  EXPECT_EQ(Count(0xFF202020u), 12);
  EXPECT_EQ(Count(0xFF010203u), AllPixels - 12);
}

TEST_F(FrameTest, FlagsLeftByTheWindowAreNotTakenForFrameErrors) {
  UsePixelVessel(7);
  DravikCore::Square[3][3] = 1;
  PlaceMolecules({{100, 100}});
  DravikRender::SystemPhase1Color = DravikRender::SysButtonFace;
  window.onWindowCall = [] { std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID); };
  EXPECT_NO_THROW(Frame());
  EXPECT_EQ(window.frames.size(), 1u);
}

// ---- clipping and far-away molecules -------------------------------------------

TEST_F(FrameTest, MoleculesOnTheWallsAreHalfClipped) {
  UsePixelVessel();
  DravikCore::ConstL = 3e-6L;
  PlaceMolecules({{0, 1.5e-6L}, {3e-6L, 0.75e-6L}, {0, 0}});
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  Frame();
  EXPECT_EQ(Pattern(0, 348, 3, 352, Liquid), "X../XX./XX./X..");      // at x = 0
  EXPECT_EQ(Pattern(697, 173, 700, 177, Liquid), "..X/.XX/.XX/..X");  // at x = 700
  EXPECT_EQ(Pattern(0, 0, 3, 3, Liquid), "XX./X../...");              // in the corner
  EXPECT_EQ(Count(Liquid), 6 + 6 + 3);
}

TEST_F(FrameTest, FarAwayMoleculesNeverWrapIntoThePicture) {
  UsePixelVessel();
  const long double wrapsToCentre = 4294967296.0L + 350;  // 2^32 + 350
  const long double beyondClamp = 4.7e18L;                // still within 64 bits
  PlaceMolecules({{wrapsToCentre, 350},
                  {350, -wrapsToCentre},
                  {-wrapsToCentre, wrapsToCentre},
                  {beyondClamp, 350},
                  {-beyondClamp, -beyondClamp}});
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  for (std::int32_t rd : {2, std::numeric_limits<std::int32_t>::max()}) {
    DravikRender::SystemRd = rd;
    Frame();
    EXPECT_EQ(Count(Back), AllPixels) << rd;
  }
}

TEST_F(FrameTest, LargestRadiusFillsThePictureWithoutOverflow) {
  UsePixelVessel();
  PlaceMolecules({{200, 300}});
  DravikRender::SystemRd = std::numeric_limits<std::int32_t>::max();
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  Frame();
  EXPECT_EQ(Count(Liquid), AllPixels);

  PlaceMolecules({{2000, 300}});  // the centre disc reaches twice as far
  window.checks[TControl::ViewStartCenterCheckBox] = true;
  DravikRender::SystemPhase1Color = DravikRender::Rgb(1, 1, 1);
  Frame();
  EXPECT_EQ(Count(0xFF010101u), AllPixels);
}

TEST_F(FrameTest, ZeroAndNegativeRadiiDrawNoMoleculesAndNoCentre) {
  UsePixelVessel(7);
  DravikCore::Square[1][1] = 1;
  PlaceMolecules({{50, 50}, {400, 400}});
  for (std::int32_t rd : {0, -2}) {
    DravikRender::SystemRd = rd;
    Frame();
    EXPECT_EQ(Count(Liquid), 0) << rd;
    EXPECT_EQ(Count(Green), 0) << rd;
    EXPECT_EQ(Count(Area), 100 * 100) << rd;
  }
}

// ---- places without a pixel ------------------------------------------------------

// A molecule that has left the vessel far behind (or whose place is not a
// number at all) is not drawn and ends nothing: the frame is shown with the
// others as they always are, the centre left out when it has no pixel
// either, and no flag is left behind for whoever tests them next.
TEST_F(FrameTest, PlacesWithoutAPixelAreLeftOutAndTheFrameIsShown) {
  UsePixelVessel();
  constexpr long double Largest = std::numeric_limits<long double>::max();
  window.checks[TControl::ViewStartCenterCheckBox] = false;
  PlaceMolecules({{100, 100}, {300, 300}});
  Frame();
  const std::vector<TPixel> withoutIt = window.frames.back();

  const struct {
    const char* name;
    long double x, y;
  } cases[] = {
      {"beyond 64-bit pixels", 1e19L, 200},
      {"far beyond", 1e4000L, -1e4000L},
      {"overflows the pixel arithmetic", Largest, 200},
      {"infinite", 200, Inf},
      {"minus infinite", -Inf, 200},
      {"not a number", NaN, 200},
  };
  for (const auto& c : cases) {
    // Between the two, so that a molecule drawn after it shows too.
    PlaceMolecules({{100, 100}, {c.x, c.y}, {300, 300}});
    for (bool centre : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (centre ? " with the centre" : ""));
      window.checks[TControl::ViewStartCenterCheckBox] = centre;
      window.frames.clear();
      std::feclearexcept(FE_ALL_EXCEPT);
      ASSERT_NO_THROW(Frame());
      ASSERT_EQ(window.frames.size(), 1u);
      EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
      // The far molecule takes the centre out of the picture, or leaves it
      // without a pixel.
      EXPECT_TRUE(window.frames.back() == withoutIt);
    }
  }
}

TEST_F(FrameTest, TheCentreOfNoMoleculesIsLeftOut) {
  UsePixelVessel();
  PlaceMolecules({});
  for (bool centre : {true, false}) {
    window.checks[TControl::ViewStartCenterCheckBox] = centre;
    window.frames.clear();
    ASSERT_NO_THROW(Frame()) << centre;
    ASSERT_EQ(window.frames.size(), 1u);
    EXPECT_EQ(Count(Back), AllPixels);
  }
}

}  // namespace
}  // namespace DravikRenderTest
