// Whole builds on files the tests write: labels, options, the picture's
// clearing, grid and polyline, degenerate axes, far points and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/FloatErrors.h"
#include "base/MemoryLimits.h"
#include "plot/PlotAxis.h"
#include "plot/PlotBuilder.h"
#include "plot/PlotSurface.h"
#include "plot/RunRecord.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using namespace DravikPlot;
using namespace DravikPlotTest;

// Background colour handed to BuildPlot. Pixels that neither the grid nor the polyline covers are
// expected to keep it.
constexpr std::uint32_t Face = 0xFFF0F0F0u;
constexpr int ColumnX = 3, ColumnY = 11;  // the other columns hold decoys

using TLabels = std::array<std::string, PlotLabelCount>;

std::size_t CountColor(const TPlotView& v, std::uint32_t color) {
  return std::size_t(std::count(v.Pixels.begin(), v.Pixels.end(), color));
}

// Pixels are stored row by row from the top, PlotWidth to a row. Nothing checks the range, so x
// must stay below PlotWidth and y below PlotHeight.
std::uint32_t At(const TPlotView& v, int x, int y) {
  return v.Pixels[std::size_t(y) * PlotWidth + x];
}

// 9 vertical lines of 700 pixels and 6 horizontal lines of 1000, crossing in
// 54 pixels.
constexpr std::size_t GridPixels = 9 * 700 + 6 * 1000 - 54;

// Gives each test its own temporary directory, a writer for run files and a build with default
// columns. WriteColumns reuses the name run.dat, so a later call in the same test replaces the
// earlier file.
class PlotBuilderTest : public ::testing::Test {
 protected:
  // Writes one record per element of x, with x and y in their two columns; y must be at least as
  // long as x. The decoys differ by column, from -999 downward, so reading a wrong column shows in
  // the labels.
  std::string WriteColumns(const std::vector<long double>& x, const std::vector<long double>& y,
                           std::size_t extraBytes = 0) {
    auto bytes = RecordBytes(int(x.size()), [&](int r, int c) {
      return c == ColumnX ? x[r] : c == ColumnY ? y[r] : -999.0L - c;
    });
    // The tail is the start of one more record filled with 500, so extraBytes may not exceed one
    // record. A reader that took the partial row as a whole one would bring 500 into the bounds or
    // the polyline.
    const auto extra = RecordBytes(1, [](int, int) { return 500.0L; });
    bytes.insert(bytes.end(), extra.begin(), extra.begin() + std::ptrdiff_t(extraBytes));
    const std::string path = dir_.File("run.dat");
    WriteBytes(path, bytes);
    return path;
  }

  TPlotView Build(const std::string& path, TPlotOptions options = {}) {
    // Zero stands for "use the test's column", so cases can leave the selectors at 0 and column 0
    // cannot be chosen through this helper. Other values, -1 included, pass unchanged.
    options.ColumnX = options.ColumnX == 0 ? ColumnX : options.ColumnX;
    options.ColumnY = options.ColumnY == 0 ? ColumnY : options.ColumnY;
    TPlotView view;
    BuildPlot(path, options, ',', Face, view);
    return view;
  }

  TTempDir dir_;
};

TEST_F(PlotBuilderTest, ExistingFileTest) {
  const std::string file = WriteColumns({1}, {1});
  EXPECT_TRUE(IsExistingFile(file));
  EXPECT_FALSE(IsExistingFile(""));
  EXPECT_FALSE(IsExistingFile(dir_.File("missing.dat")));
  // A directory exists but does not count as a file.
  EXPECT_FALSE(IsExistingFile(dir_.Path().string()));
}

TEST_F(PlotBuilderTest, LabelsOfYFromZeroToSevenAndXFromZeroToOne) {
  std::vector<long double> x, y;
  for (int r = 0; r <= 7; ++r) {
    x.push_back(r / 7.0L);
    y.push_back(r);
  }
  const TPlotView v = Build(WriteColumns(x, y));
  // The first eight labels run up the Y axis in sevenths of its span, the last three are the
  // minimum, middle and maximum of X.
  EXPECT_EQ(v.Labels, (TLabels{"0", "1", "2", "3", "4", "5", "6", "7", "0", "0,5", "1"}));
}

TEST_F(PlotBuilderTest, BoundOptionsShowInTheLabels) {
  const struct {
    const char* name;
    std::vector<long double> values;  // both columns
    // After the two selectors come the lower and upper option of X, then those of Y.
    TPlotOptions options;
    TLabels labels;
  } cases[] = {
      {"double maximum with minus maximum: -2M and 2M",
       {1, 4, 2},
       {0, 0, LowerMinusMaximum, UpperDoubleMaximum, LowerMinusMaximum, UpperDoubleMaximum},
       {"-8", "-5,71428571428571", "-3,42857142857143", "-1,14285714285714", "1,14285714285714",
        "3,42857142857143", "5,71428571428571", "8", "-8", "0", "8"}},
      {"all negative with maximum: the top is 0",
       {-1, -7, -3.5L},
       {},
       {"-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "-7", "-3,5", "0"}},
      {"all negative with double maximum: the top is still 0",
       {-1, -7, -3.5L},
       {0, 0, LowerMinimum, UpperDoubleMaximum, LowerMinimum, UpperDoubleMaximum},
       {"-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "-7", "-3,5", "0"}},
      {"zero and minimum over positive values: mirrored",
       {2, 9, 5},
       {0, 0, LowerMinimum, UpperZero, LowerMinimum, UpperZero},
       {"2", "1,71428571428571", "1,42857142857143", "1,14285714285714", "0,857142857142857",
        "0,571428571428571", "0,285714285714286", "0", "2", "1", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With 1, 4, 2 doubled and mirrored the axis runs from -8 to 8. Y then steps by 16 / 7, so its
    // second label is -8 + 2.2857 = -5.7143, while the middle of X is 0.
    EXPECT_EQ(Build(WriteColumns(c.values, c.values), c.options).Labels, c.labels);
  }
}

// An empty file: the bounds stay as they start, the grid is drawn over the
// cleared picture and there is no polyline.
TEST_F(PlotBuilderTest, FileWithoutWholeRowDrawsTheGridAndLabelsTheStartBounds) {
  // 149 bytes are one short of a record, so both files hold zero whole rows and must give the same
  // picture.
  for (const std::size_t bytes : {0, 149}) {
    SCOPED_TRACE(bytes);
    const TPlotView v = Build(WriteColumns({}, {}, bytes));
    EXPECT_EQ(v.Labels[PlotMinYLabel], "1E4932");
    EXPECT_EQ(v.Labels[PlotM2YLabel], "7,14285714285714E4931");
    EXPECT_EQ(v.Labels[PlotMaxYLabel], "0");
    EXPECT_EQ(v.Labels[PlotMinXLabel], "1E4932");
    EXPECT_EQ(v.Labels[PlotMidXLabel], "5E4931");
    EXPECT_EQ(v.Labels[PlotMaxXLabel], "0");
    EXPECT_EQ(CountColor(v, SilverColor), GridPixels);
    // Together with the silver count this accounts for the whole picture, so a stray pixel of a
    // third colour would fail the test.
    EXPECT_EQ(CountColor(v, Face), std::size_t(PlotWidth) * PlotHeight - GridPixels);
    const struct {
      int x, y;
      std::uint32_t color;
    } pixels[] = {{0, 0, Face},
                  {99, 99, Face},
                  {100, 0, SilverColor},
                  {100, 699, SilverColor},
                  {900, 350, SilverColor},
                  {999, 350, Face},
                  {0, 100, SilverColor},
                  {999, 600, SilverColor},
                  {550, 699, Face},
                  {100, 100, SilverColor},
                  {999, 699, Face}};
    for (const auto& p : pixels) EXPECT_EQ(At(v, p.x, p.y), p.color) << p.x << ", " << p.y;
  }
}

// Five rows and a partial sixth: four segments from the point of row 0 to the
// point of row 4; the partial row is not drawn.
TEST_F(PlotBuilderTest, PolylineThroughTheWholeRows) {
  // The bounds are 0..1000 and 0..700, so one unit is one pixel, with Y counted from the bottom:
  // the value pair (200, 300) lands at (200, 400). The 140 extra bytes already hold both selected
  // values of the sixth row, and it must still be left out because the row is incomplete.
  const TPlotView v = Build(WriteColumns({0, 200, 400, 400, 1000}, {0, 300, 300, 500, 700}, 140));
  // (0,700) to (200,400): 299 pixels inside; (200,400) to (400,400): 200;
  // (400,400) to (400,200): 200; (400,200) to (1000,0): 600.
  EXPECT_EQ(CountColor(v, BlueColor), 299u + 200 + 200 + 600);
  const struct {
    int x, y;
    std::uint32_t color;
  } pixels[] = {{1, 699, BlueColor},   {200, 400, BlueColor},  {399, 400, BlueColor},
                {400, 400, BlueColor}, {400, 201, BlueColor},  {400, 200, BlueColor},
                {999, 0, BlueColor},   {401, 199, Face},       {401, 401, Face},
                {300, 400, BlueColor}, {300, 300, SilverColor}};
  for (const auto& p : pixels) EXPECT_EQ(At(v, p.x, p.y), p.color) << p.x << ", " << p.y;
}

TEST_F(PlotBuilderTest, MirroredAxisPutsTheLeastValueOnTheLeftEdge) {
  // X runs from 2 on the left to 0 on the right, so 2, 3 and 4 map to 0, -500 and -1000. The line
  // leaves the picture at once, and just its start at (0, 350) is visible.
  const TPlotView v = Build(WriteColumns({2, 3, 4}, {1, 2, 0}),
                            {0, 0, LowerMinimum, UpperZero, LowerMinimum, UpperMaximum});
  EXPECT_EQ(CountColor(v, BlueColor), 1u);
  EXPECT_EQ(At(v, 0, 350), BlueColor);
}

TEST_F(PlotBuilderTest, DegenerateAxesDrawNoPolyline) {
  const struct {
    const char* name;
    std::vector<long double> x, y;
    TPlotOptions options;
    const char* minX;
    const char* maxX;
  } cases[] = {
      {"all X equal and positive", {3, 3, 3}, {1, 2, 3}, {}, "3", "3"},
      {"one row, positive", {3}, {2}, {}, "3", "3"},
      {"one row, negative: bounds 0 and the value", {-2}, {-5}, {}, "-2", "0"},
      {"zero and zero on Y",
       {1, 2},
       {1, 2},
       {0, 0, LowerMinimum, UpperMaximum, LowerZero, UpperZero},
       "1",
       "2"},
      {"zero and minus maximum on X",
       {1, 2},
       {1, 2},
       {0, 0, LowerMinusMaximum, UpperZero, LowerMinimum, UpperMaximum},
       "0",
       "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPlotView v = Build(WriteColumns(c.x, c.y), c.options);
    // Either an axis has no span or there is a single point and hence no segment. The build must
    // still succeed, with grid and labels in place.
    EXPECT_EQ(CountColor(v, BlueColor), 0u);
    EXPECT_EQ(CountColor(v, SilverColor), GridPixels);
    EXPECT_EQ(v.Labels[PlotMinXLabel], c.minX);
    // In the last case the lower bound is the negation of a zero maximum, and its label must read
    // "0" without a sign.
    EXPECT_EQ(v.Labels[PlotMaxXLabel], c.maxX);
  }
}

TEST_F(PlotBuilderTest, FarPointsAreClippedWithoutAnError) {
  // X: bounds 0 (option "Ноль") and 1E-4000; the first point lies some 1E8003
  // pixels to the left. Y: bounds 0 and 3, so Y = 1 is at y = 467.
  const TPlotView v = Build(WriteColumns({-1e4000L, 1e-4000L, 0}, {1, 1, 3}),
                            {0, 0, LowerZero, UpperMaximum, LowerZero, UpperMaximum});
  for (int x = 0; x < PlotWidth; ++x) ASSERT_EQ(At(v, x, 467), BlueColor) << x;
  // These status flags stay set until cleared, so this also catches an operation that went wrong
  // on the way without throwing.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

TEST_F(PlotBuilderTest, AxisOverTheWholeRange) {
  // The bounds are 2E4932 apart, more than a long double can hold, yet the labels and the mapping
  // must come out finite.
  const TPlotView v = Build(WriteColumns({-1e4932L, 1e4932L}, {0, 7}));
  EXPECT_EQ(v.Labels[PlotMidXLabel], "0");
  // (0, 700) to (1000, 0): the start is clipped, the end is not painted.
  EXPECT_EQ(At(v, 1, 699), BlueColor);
  EXPECT_EQ(At(v, 500, 350), BlueColor);
  EXPECT_EQ(At(v, 999, 1), BlueColor);
  // The line takes 1000 steps along X, and the first pixel falls at y = 700, below the picture,
  // which leaves 999.
  EXPECT_EQ(CountColor(v, BlueColor), 999u);
}

// A failed build, on the file or in the arithmetic, leaves the picture and
// the labels of the previous build.
TEST_F(PlotBuilderTest, FailedBuildLeavesTheViewAsItWas) {
  const std::string good = WriteColumns({0, 1, 2}, {2, 0, 1});
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<long double> x, y;
    TPlotOptions options;
    std::string message;
  } cases[] = {
      {"X selector typed over", {1, 2}, {1, 2}, {-1, ColumnY}, std::strerror(EINVAL)},
      {"Y selector typed over", {1, 2}, {1, 2}, {ColumnX, -1}, std::strerror(EINVAL)},
      {"NaN in Y", {1, 2}, {1, nan}, {}, "Invalid floating point operation"},
      {"double maximum beyond the range",
       {1, 1e4932L},
       {1, 2},
       {0, 0, LowerMinimum, UpperDoubleMaximum},
       "Floating point overflow"},
      {"infinities on both sides",
       {-INFINITY, INFINITY},
       {1, 2},
       {},
       "Invalid floating point operation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlotView view;
    // Fills the view with a good picture first, so there is something a failed build could damage.
    BuildPlot(good, {ColumnX, ColumnY}, ',', Face, view);
    const TPlotView before = view;
    const std::string bad = dir_.File("bad.dat");
    WriteBytes(bad, RecordBytes(int(c.x.size()), [&](int r, int col) {
                 return col == ColumnX ? c.x[r] : col == ColumnY ? c.y[r] : 0.0L;
               }));
    TPlotOptions options = c.options;
    // Just 0 is replaced by the test's column. The -1 of the first two cases must reach BuildPlot,
    // as it is the input under test.
    if (options.ColumnX == 0) options.ColumnX = ColumnX;
    if (options.ColumnY == 0) options.ColumnY = ColumnY;
    try {
      BuildPlot(bad, options, ',', Face, view);
      ADD_FAILURE() << "the build succeeded";
    } catch (const std::exception& e) {
      // File errors and arithmetic errors are both caught through std::exception, so the text is
      // what tells them apart.
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_EQ(view.Labels, before.Labels);
    EXPECT_TRUE(view.Pixels == before.Pixels);
  }
  TPlotView view;
  EXPECT_THROW(BuildPlot(dir_.File("missing.dat"), {}, ',', Face, view), EInOutError);
}

}  // namespace

namespace {

// The two columns are checked against what the process can get before they
// are allocated; the figures are injected, so nothing large is allocated
// here (the 21 GB file is sparse).
TEST(PlotBuilderMemory, ColumnsBeyondTheLimitsAreRefusedBeforeReading) {
  using DravikBase::TMemoryLimits;
  constexpr std::uint64_t MiB = 1024 * 1024;
  DravikPlotTest::TTempDir dir;
  const std::string huge = dir.File("huge.dat");
  { std::ofstream(huge, std::ios::binary).put(0); }
  // Growing the file by its size alone gives 21e9 / 150 = 140 million rows. Two columns of 16-byte
  // values then need about 4.48 GB, slightly more than the 4 GiB of the first case.
  std::filesystem::resize_file(huge, 21'000'000'000ULL);  // 140 million rows: 4.5 GB of columns
  const std::string small = dir.File("small.dat");
  {
    // The inner block closes the stream, so the bytes are in the file before a build opens it.
    std::ofstream out(small, std::ios::binary);
    for (int i = 0; i < 1000 * RowBytes; ++i) out.put(0);
  }
  const struct {
    const char* name;
    std::string file;
    // Each case sets just the figures it is about. The cgroup case offers plenty of available
    // memory, so its refusal must come from the cgroup limit. The address space case leaves 10
    // MiB, far more than the columns of 1000 rows take, and is still expected to be refused.
    TMemoryLimits limits;
    bool refused;
  } cases[] = {
      {"21 GB file, 4 GiB available", huge, {.Available = 4096 * MiB}, true},
      {"21 GB file, a 2 GiB cgroup",
       huge,
       {.Available = 20000 * MiB, .CgroupLimit = 2048 * MiB, .CgroupUsage = 0},
       true},
      {"small file, an address space nearly used up",
       small,
       {.AddressSpaceLimit = 1000 * MiB, .AddressSpaceUsed = 990 * MiB},
       true},
      {"small file, room enough", small, {.Available = 100 * MiB}, false},
  };
  for (const auto& c : cases) {
    // The provider holds its own copy of the limits and stays installed until the next call
    // replaces it.
    DravikBase::SetMemoryLimitsProvider([limits = c.limits] { return limits; });
    TPlotView view;
    // Marks the view, so a refusal that had already begun to fill it would show below.
    view.Labels[0] = "before";
    try {
      BuildPlot(c.file, {ColumnX, ColumnY}, ',', Face, view);
      // Reached when the build returned normally, so a case that should have been refused fails
      // here.
      EXPECT_FALSE(c.refused) << c.name;
    } catch (const DravikBase::EOutOfMemory& e) {
      EXPECT_TRUE(c.refused) << c.name;
      EXPECT_STREQ(e.what(), "Out of memory");
      EXPECT_EQ(view.Labels[0], "before") << c.name;
    }
  }
  // Takes the injected provider away again, so that tests run later in the same process do not
  // work with these figures.
  DravikBase::SetMemoryLimitsProvider(nullptr);
}

}  // namespace
