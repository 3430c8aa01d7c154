// Random and truncated files through the reader and whole builds: every
// outcome is a picture or an error of the file or of the arithmetic, the view
// is unchanged by a failure, and the file is never written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "base/FloatErrors.h"
#include "plot/PlotBuilder.h"
#include "plot/RunRecord.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using namespace DravikPlot;
using namespace DravikPlotTest;

std::vector<std::uint8_t> RandomFile(std::mt19937_64& random, int kind) {
  std::uniform_int_distribution<int> length(0, 3000);
  std::vector<std::uint8_t> bytes;
  if (kind == 0) {  // noise
    bytes.resize(std::size_t(length(random)));
    for (auto& b : bytes) b = std::uint8_t(random());
  } else {  // rows of values over the whole range, cut anywhere
    std::uniform_int_distribution<int> exponent(-4930, 4930);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    bytes = RecordBytes(1 + int(random() % 20), [&](int, int) {
      const int e = kind == 1 ? exponent(random) : int(random() % 7) - 3;
      return static_cast<long double>(mantissa(random)) * std::pow(10.0L, e);
    });
    bytes.resize(std::min(bytes.size(), std::size_t(length(random))));
    // Now and then an exponent word of an infinity, a NaN or a denormal.
    for (std::size_t i = 0; i + ValueBytes <= bytes.size(); i += ValueBytes)
      if (random() % 8 == 0) {
        const bool top = random() % 2;
        bytes[i + 8] = top ? 0xFF : 0x00;
        bytes[i + 9] = std::uint8_t((bytes[i + 9] & 0x80) | (top ? 0x7F : 0x00));
      }
  }
  return bytes;
}

struct TFileStamp {
  std::vector<std::uint8_t> bytes;
  struct timespec modified;
  off_t size;
};

TFileStamp Stamp(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return {ReadBytes(path), st.st_mtim, st.st_size};
}

std::size_t Hash(const std::vector<std::uint32_t>& pixels) {
  return std::hash<std::string_view>()(std::string_view(
      reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(pixels[0])));
}

TEST(PlotFuzz, RandomAndTruncatedFiles) {
  TTempDir dir;
  std::mt19937_64 random(4931);
  const std::string path = dir.File("fuzz.dat");
  int built = 0, fileErrors = 0, floatErrors = 0;
  TPlotView view;
  for (int i = 0; i < 600; ++i) {
    SCOPED_TRACE(i);
    const auto bytes = RandomFile(random, i % 3);
    WriteBytes(path, bytes);
    const TFileStamp before = Stamp(path);

    // The reader alone, with random blocks, against single-value decoding.
    {
      TRecordFile f;
      f.SetBlockRows(1 + std::int32_t(random() % 5));
      f.Open(path);
      const std::int32_t n = f.RowCount();
      ASSERT_EQ(n, std::int32_t(bytes.size() / RowBytes));
      const int c = int(random() % 15);
      std::vector<long double> col(std::size_t(n) + 1);
      f.ReadRecordColumn(c, n, col);
      for (int r = 0; r < n; ++r)
        ASSERT_TRUE(SameBits(col[r + 1], ValueAt(bytes, std::size_t(15 * r + c))));
      f.Close();
    }

    // A whole build with random selections.
    TPlotOptions options;
    options.ColumnX = int(random() % 18) - 1;
    options.ColumnY = int(random() % 18) - 1;
    options.MinX = int(random() % 5) - 1;
    options.MaxX = int(random() % 5) - 1;
    options.MinY = int(random() % 5) - 1;
    options.MaxY = int(random() % 5) - 1;
    // One view across all builds, as the window keeps it; a label of the
    // previous outcome marks it, so a failure that touched it shows.
    view.Labels[PlotMinYLabel] = "before " + std::to_string(i);
    const auto previousLabels = view.Labels;
    const std::uint32_t* previousPixels = view.Pixels.data();
    const std::size_t previousHash = Hash(view.Pixels);
    try {
      BuildPlot(path, options, ',', 0xFFF0F0F0u, view);
      ++built;
      for (const auto& label : view.Labels)
        EXPECT_FALSE(label.empty() || label.rfind("before", 0) == 0);
      EXPECT_EQ(view.Pixels.size(), std::size_t(PlotWidth) * PlotHeight);
    } catch (const EInOutError&) {
      ++fileErrors;
      EXPECT_TRUE(view.Labels == previousLabels && view.Pixels.data() == previousPixels &&
                  Hash(view.Pixels) == previousHash);
    } catch (const DravikBase::EFloatError&) {
      ++floatErrors;
      EXPECT_TRUE(view.Labels == previousLabels && view.Pixels.data() == previousPixels &&
                  Hash(view.Pixels) == previousHash);
    }

    const TFileStamp after = Stamp(path);
    ASSERT_EQ(after.bytes, before.bytes);
    ASSERT_EQ(after.size, before.size);
    ASSERT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    ASSERT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
  }
  // The mix reaches every outcome.
  EXPECT_GT(built, 100);
  EXPECT_GT(fileErrors, 20);
  EXPECT_GT(floatErrors, 5);
  std::printf("fuzz: %d built, %d file errors, %d floating-point errors\n", built, fileErrors,
              floatErrors);
}

}  // namespace
