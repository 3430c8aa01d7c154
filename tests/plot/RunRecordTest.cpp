// The run-record reader: value encoding, counting, addressing, the block
// reader against single-value decoding, and every failing file step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "plot/RunRecord.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

using namespace DravikPlot;
using namespace DravikPlotTest;

using TBytes = std::array<std::uint8_t, ValueBytes>;

constexpr long double Sentinel = -12345.5L;

// ---------------------------------------------------------------- encoding

TEST(ExtendedValue, KnownByteStrings) {
  const TBytes one = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  const TBytes minusTwo = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0};
  EXPECT_EQ(DecodeExtended(one), 1.0L);
  EXPECT_EQ(DecodeExtended(minusTwo), -2.0L);
  EXPECT_EQ(EncodeExtended(1.0L), one);
  EXPECT_EQ(EncodeExtended(-2.0L), minusTwo);
}

TEST(ExtendedValue, RoundTripsEveryKindOfValue) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const struct {
    const char* name;
    long double value;
  } cases[] = {
      {"zero", 0.0L},
      {"negative zero", -0.0L},
      {"smallest denormal", std::numeric_limits<long double>::denorm_min()},
      {"largest denormal", LDBL_MIN - std::numeric_limits<long double>::denorm_min()},
      {"smallest normal", LDBL_MIN},
      {"largest", LDBL_MAX},
      {"negative largest", -LDBL_MAX},
      {"beyond double", 1e4000L},
      {"below double", -3e-4900L},
      {"pi, all 64 bits", 3.14159265358979323846264338327950288L},
      {"one third", 1.0L / 3.0L},
      {"infinity", inf},
      {"negative infinity", -inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long double back = DecodeExtended(EncodeExtended(c.value));
    EXPECT_EQ(back, c.value);
    EXPECT_EQ(std::signbit(back), std::signbit(c.value));
  }
}

TEST(ExtendedValue, DecodesTheUnusualEncodingsByTheirFormula) {
  const struct {
    const char* name;
    TBytes bytes;
    long double expected;  // NaN: expect a NaN
    bool negative;
  } cases[] = {
      // e = 0 with the integer bit set counts as exponent 1: 2^-16382.
      {"pseudo-denormal", {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x00}, LDBL_MIN, false},
      // e = 16383 with significand 4000...0 and no integer bit: 2^62 * 2^-63.
      {"unnormal", {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F}, 0.5L, false},
      {"quiet NaN", {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}, NAN, false},
      {"signalling NaN", {1, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}, NAN, true},
      {"pseudo-infinity", {0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF, 0x7F}, NAN, false},
      {"the largest significand",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F},
       LDBL_MAX,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long double v = DecodeExtended(c.bytes);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(v));
      EXPECT_EQ(std::signbit(v), c.negative);
    } else {
      EXPECT_EQ(v, c.expected);
    }
  }
}

// ------------------------------------------------------ counting, addressing

class RecordFileTest : public ::testing::Test {
 protected:
  // Value of row r, column c: distinct in every place of the file.
  static long double Value(int r, int c) { return r * 100.0L + c + 0.25L; }

  std::string Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "run.dat") {
    const std::string path = dir_.File(name);
    WriteBytes(path, bytes);
    return path;
  }

  TTempDir dir_;
};

TEST_F(RecordFileTest, RowCountTakesWholeValuesThenWholeRows) {
  const struct {
    std::size_t bytes;
    std::int32_t rows;
  } cases[] = {{0, 0},   {9, 0},     {10, 0},    {149, 0},   {150, 1},  {299, 1},
               {300, 2}, {1500, 10}, {1509, 10}, {1649, 10}, {1650, 11}};
  const auto all = RecordBytes(12, Value);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    TRecordFile f;
    f.Open(Write(std::vector<std::uint8_t>(all.begin(), all.begin() + std::ptrdiff_t(c.bytes))));
    EXPECT_EQ(f.RowCount(), c.rows);
    f.Close();
  }
}

TEST_F(RecordFileTest, FileWithoutWholeRowLeavesOnlyElementZero) {
  TRecordFile f;
  f.Open(Write(std::vector<std::uint8_t>(149, 0x3F)));
  const std::int32_t n = f.RowCount();
  ASSERT_EQ(n, 0);
  std::vector<long double> x(1, Sentinel);
  f.ReadRecordColumn(3, n, x);
  f.ReadRecordColumn(-1, n, x);  // no row, so no positioning of a row fails
  EXPECT_EQ(x, std::vector<long double>(1, Sentinel));
}

TEST_F(RecordFileTest, ColumnsOfAFileOfTenRows) {
  const auto bytes = RecordBytes(10, Value);
  ASSERT_EQ(bytes.size(), 1500u);
  TRecordFile f;
  f.Open(Write(bytes));
  const std::int32_t n = f.RowCount();
  ASSERT_EQ(n, 10);
  for (int c = 0; c < RecordColumns; ++c) {
    SCOPED_TRACE(c);
    std::vector<long double> col(n + 1, Sentinel);
    f.ReadRecordColumn(c, n, col);
    EXPECT_EQ(col[0], Sentinel);  // element 0 is never written
    for (int r = 0; r < n; ++r) EXPECT_EQ(col[r + 1], Value(r, c)) << "row " << r;
  }
  // Row 9, column 14 is the value at byte offset 1490.
  std::vector<long double> col(n + 1);
  f.ReadRecordColumn(14, n, col);
  EXPECT_TRUE(SameBits(col[10], ValueAt(bytes, 1490 / ValueBytes)));
}

TEST_F(RecordFileTest, PartialLastRowAndTrailingBytesAreNotRead) {
  // 299 bytes: one row, 14 whole values more and 9 bytes.
  auto bytes = RecordBytes(2, Value);
  bytes.resize(299);
  TRecordFile f;
  f.Open(Write(bytes));
  const std::int32_t n = f.RowCount();
  ASSERT_EQ(n, 1);
  for (int c = 0; c < RecordColumns; ++c) {
    std::vector<long double> col(n + 1, Sentinel);
    f.ReadRecordColumn(c, n, col);
    ASSERT_EQ(col.size(), 2u);
    EXPECT_EQ(col[1], Value(0, c));  // the value at byte offset 10 c
  }
}

TEST_F(RecordFileTest, ShortColumnArrayIsEnlarged) {
  TRecordFile f;
  f.Open(Write(RecordBytes(3, Value)));
  std::vector<long double> col;
  f.ReadRecordColumn(2, f.RowCount(), col);
  EXPECT_EQ(col, (std::vector<long double>{0, Value(0, 2), Value(1, 2), Value(2, 2)}));
}

// The block reader stands in for one positioned read per value: on a random
// file, for block sizes that do and do not divide the row count, every column
// is what decoding the value at 15 r + c on its own gives.
TEST_F(RecordFileTest, BlockReaderMatchesSingleValueDecoding) {
  std::mt19937_64 random(20240611);
  std::vector<std::uint8_t> bytes(std::size_t(1000) * RowBytes + 77);
  for (auto& b : bytes) b = std::uint8_t(random());
  TRecordFile f;
  f.Open(Write(bytes));
  const std::int32_t n = f.RowCount();
  ASSERT_EQ(n, 1000);
  for (const std::int32_t blockRows : {1, 2, 7, 333, 1000, 4096, TRecordFile::DefaultBlockRows}) {
    f.SetBlockRows(blockRows);
    for (int c = 0; c < RecordColumns; ++c) {
      std::vector<long double> col(n + 1, Sentinel);
      f.ReadRecordColumn(c, n, col);
      for (int r = 0; r < n; ++r)
        ASSERT_TRUE(SameBits(col[r + 1], ValueAt(bytes, std::size_t(15 * r + c))))
            << "block " << blockRows << " row " << r << " column " << c;
    }
  }
}

// ------------------------------------------------------------------ failures

TEST_F(RecordFileTest, ColumnMinusOneFailsBeforeReadingAnyValue) {
  TRecordFile f;
  f.Open(Write(RecordBytes(4, Value)));
  const std::int32_t n = f.RowCount();
  std::vector<long double> x(n + 1, Sentinel), y(n + 1, Sentinel);
  f.ReadRecordColumn(0, n, x);  // a valid X column is read first
  try {
    f.ReadRecordColumn(-1, n, y);
    FAIL() << "column -1 was read";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), std::strerror(EINVAL));
  }
  EXPECT_EQ(
      x, (std::vector<long double>{Sentinel, Value(0, 0), Value(1, 0), Value(2, 0), Value(3, 0)}));
  EXPECT_EQ(y, std::vector<long double>(n + 1, Sentinel));
}

TEST_F(RecordFileTest, OpenFailuresCarryThePlatformText) {
  const std::string file = Write(RecordBytes(1, Value));
  const struct {
    const char* name;
    std::string path;
    int error;
  } cases[] = {
      {"missing file", dir_.File("missing.dat"), ENOENT},
      {"folder", dir_.Path().string(), EISDIR},
      {"path through a file", file + "/inner", ENOTDIR},
      {"empty name", "", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordFile f;
    try {
      f.Open(c.path);
      FAIL() << "opened";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), std::strerror(c.error));
    }
  }
}

// A named pipe opens without waiting for a writer and fails at the size
// query: it has no end to seek to.
TEST_F(RecordFileTest, NamedPipeFailsAtTheSizeQuery) {
  const std::string fifo = dir_.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  TRecordFile f;
  f.Open(fifo);
  try {
    f.RowCount();
    FAIL() << "a pipe has a size";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), std::strerror(ESPIPE));
  }
}

// Permission bits do not stop root, so as root the open runs with the
// effective user switched to an unprivileged one for its duration.
TEST_F(RecordFileTest, UnreadableFileFailsToOpen) {
  const std::string file = Write(RecordBytes(1, Value));
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0) << std::strerror(errno);
  }
  std::string message;
  try {
    TRecordFile f;
    f.Open(file);
  } catch (const EInOutError& e) {
    message = e.what();
  }
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  EXPECT_EQ(message, std::strerror(EACCES));
}

// Another program shortens the file after the row count was taken: the read
// fails at the first value that is no longer whole; the rows before it are
// stored and the rest of the array is untouched.
TEST_F(RecordFileTest, FileShortenedDuringTheBuildFailsAtTheFirstMissingValue) {
  const int rows = 100, c = 6, lastWholeRow = 36;
  const struct {
    const char* name;
    off_t keep;  // bytes left
  } cases[] = {
      {"cut inside the value of row 37", off_t(RowBytes) * 37 + ValueBytes * c + 5},
      {"cut right before the value of row 37", off_t(RowBytes) * 37 + ValueBytes * c},
      {"cut right after the value of row 36", off_t(RowBytes) * 36 + ValueBytes * c + ValueBytes},
  };
  for (const auto& cut : cases) {
    SCOPED_TRACE(cut.name);
    const std::string path = Write(RecordBytes(rows, Value));
    for (const std::int32_t blockRows : {1, 8, TRecordFile::DefaultBlockRows}) {
      SCOPED_TRACE(blockRows);
      WriteBytes(path, RecordBytes(rows, Value));
      TRecordFile f;
      f.SetBlockRows(blockRows);
      f.Open(path);
      const std::int32_t n = f.RowCount();
      std::vector<long double> x(n + 1), y(n + 1, Sentinel);
      f.ReadRecordColumn(0, n, x);
      ASSERT_EQ(::truncate(path.c_str(), cut.keep), 0);
      try {
        f.ReadRecordColumn(c, n, y);
        FAIL() << "the shortened file was read";
      } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), ShortReadMessage);
      }
      for (int r = 0; r < n; ++r)
        ASSERT_EQ(y[r + 1], r <= lastWholeRow ? Value(r, c) : Sentinel) << "row " << r;
    }
  }
}

// A column beyond the last reads into the next row and so fails on the last
// row with a short read; the index arithmetic does not wrap for any column.
TEST_F(RecordFileTest, ColumnBeyondTheRowRunsIntoTheEndOfTheFile) {
  TRecordFile f;
  f.Open(Write(RecordBytes(3, Value)));
  const std::int32_t n = f.RowCount();
  for (const int c : {15, 16, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(c);
    std::vector<long double> col(n + 1, Sentinel);
    EXPECT_THROW(f.ReadRecordColumn(c, n, col), EInOutError);
    if (c == 15) {
      EXPECT_EQ(col, (std::vector<long double>{Sentinel, Value(1, 0), Value(2, 0), Sentinel}));
    }
  }
}

TEST_F(RecordFileTest, StepsOnAClosedFileFail) {
  TRecordFile f;
  f.Open(Write(RecordBytes(2, Value)));
  f.Close();
  f.Close();  // a second close does nothing
  std::vector<long double> col(3);
  EXPECT_THROW(f.RowCount(), EInOutError);
  EXPECT_THROW(f.ReadRecordColumn(0, 2, col), EInOutError);
}

// A sparse file of a little over 2 GiB: byte offsets beyond 2^31 address the
// right values.
TEST_F(RecordFileTest, ReadsBeyondTwoGibibytes) {
  const std::int64_t rows = (std::int64_t{1} << 31) / RowBytes + 1000;  // 14 317 557
  const std::string path = dir_.File("large.dat");
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(rows * RowBytes)), 0);
    // Row r, column 4 holds r in the last 2000 rows and a few near 2^31.
    auto put = [&](std::int64_t r) {
      const auto b = EncodeExtended(static_cast<long double>(r));
      ASSERT_EQ(::pwrite(fd, b.data(), b.size(), off_t(r * RowBytes + 4 * ValueBytes)),
                ssize_t(b.size()));
    };
    for (std::int64_t r = rows - 2000; r < rows; ++r) put(r);
    put(0);
    put(rows / 2);
    ::close(fd);
  }
  TRecordFile f;
  f.Open(path);
  const std::int32_t n = f.RowCount();
  ASSERT_EQ(n, rows);
  std::vector<long double> col(std::size_t(n) + 1, Sentinel);
  f.ReadRecordColumn(4, n, col);
  EXPECT_EQ(col[1], 0.0L);
  EXPECT_EQ(col[std::size_t(rows / 2) + 1], static_cast<long double>(rows / 2));
  EXPECT_EQ(col[std::size_t(rows / 2) + 2], 0.0L);
  for (std::int64_t r = rows - 2000; r < rows; ++r)
    ASSERT_EQ(col[std::size_t(r) + 1], static_cast<long double>(r)) << "row " << r;
  std::filesystem::remove(path);
}

// More whole values than a 32-bit count holds: the count stops at 2^31 - 1
// values, it never wraps.
TEST_F(RecordFileTest, RowCountOfAFileBeyondTheCountRange) {
  const std::string path = dir_.File("huge.dat");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const bool sized = ::ftruncate(fd, off_t(10) * ((std::int64_t{1} << 32) + 7)) == 0;
  ::close(fd);
  ASSERT_TRUE(sized) << std::strerror(errno);
  TRecordFile f;
  f.Open(path);
  EXPECT_EQ(f.RowCount(), std::numeric_limits<std::int32_t>::max() / RecordColumns);
  std::filesystem::remove(path);
}

}  // namespace
