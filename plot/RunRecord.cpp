// The run-record reader: explicit decoding of x87 extended values and the
// block reader that stands in for one positioned 10-byte read per value.
#include "plot/RunRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace DravikPlot {
namespace {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "reals are 80-bit extended: long double must carry a 64-bit "
              "significand and a 15-bit exponent");

constexpr int ExponentBias = 16383;
constexpr int SignificandBits = 63;  // bits after the explicit integer bit
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

[[noreturn]] void FailWith(int error) { throw EInOutError(std::strerror(error)); }

// The power of two of a biased exponent, 2^(e - 16383 - 63), remembered for
// the last exponent seen: the values of one column mostly share a few.
class TScaleCache {
 public:
  long double Scale(int e) {
    if (e != e_) {
      e_ = e;
      scale_ = std::ldexp(1.0L, (e == 0 ? 1 : e) - ExponentBias - SignificandBits);
    }
    return scale_;
  }

 private:
  int e_ = -1;
  long double scale_ = 0;
};

long double DecodeBytes(const std::uint8_t* p, TScaleCache& cache) {
  std::uint64_t m = 0;
  for (int i = 7; i >= 0; --i) m = (m << 8) | p[i];
  const unsigned word = unsigned(p[8]) | (unsigned(p[9]) << 8);
  const bool negative = (word & 0x8000u) != 0;
  const int e = int(word & 0x7FFFu);
  long double v;
  if (e == 0x7FFF) {
    v = m == IntegerBit ? std::numeric_limits<long double>::infinity()
                        : std::numeric_limits<long double>::quiet_NaN();
  } else {
    // m converts exactly (64 significand bits), and the scale is a power of
    // two no smaller than the least denormal 2^-16445, so the product is the
    // stored value exactly.
    v = static_cast<long double>(m) * cache.Scale(e);
  }
  return negative ? -v : v;
}

}  // namespace

long double DecodeExtended(const std::array<std::uint8_t, ValueBytes>& bytes) {
  TScaleCache cache;
  return DecodeBytes(bytes.data(), cache);
}

std::array<std::uint8_t, ValueBytes> EncodeExtended(long double value) {
  std::uint64_t m = 0;
  unsigned e = 0;
  const bool negative = std::signbit(value);
  const long double a = std::fabs(value);
  if (std::isnan(value)) {
    e = 0x7FFF;
    m = IntegerBit | (IntegerBit >> 1);
  } else if (std::isinf(value)) {
    e = 0x7FFF;
    m = IntegerBit;
  } else if (a != 0) {
    int exp2 = 0;
    const long double frac = std::frexp(a, &exp2);  // a = frac * 2^exp2, frac in [0.5, 1)
    const int biased = exp2 - 1 + ExponentBias;
    if (biased >= 1) {
      e = unsigned(biased);
      m = static_cast<std::uint64_t>(std::ldexp(frac, 64));
    } else {  // denormal: m * 2^-16445
      m = static_cast<std::uint64_t>(std::ldexp(a, ExponentBias + SignificandBits - 1));
    }
  }
  std::array<std::uint8_t, ValueBytes> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(m >> (8 * i));
  const unsigned word = e | (negative ? 0x8000u : 0u);
  bytes[8] = std::uint8_t(word);
  bytes[9] = std::uint8_t(word >> 8);
  return bytes;
}

TRecordFile::~TRecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TRecordFile::Open(const std::string& fileName) {
  if (fd_ >= 0) Close();
  // Read only, never created or truncated, no lock. O_NONBLOCK keeps a named
  // pipe from blocking the window; the size query then rejects it.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailWith(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    FailWith(error);
  }
  fd_ = fd;
  // Both columns are read front to back through the whole file.
  (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::int32_t TRecordFile::RowCount() {
  if (fd_ < 0) FailWith(EBADF);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) FailWith(errno);
  off_t size = st.st_size;
  if (!S_ISREG(st.st_mode)) {
    // A device or pipe: its size is where its end lies, if it can be sought.
    size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) FailWith(errno);
  }
  const std::int64_t values = std::int64_t(size) / ValueBytes;
  const std::int64_t counted = values > INT32_MAX ? INT32_MAX : values;
  return std::int32_t(counted / RecordColumns);
}

void TRecordFile::ReadRecordColumn(int c, std::int32_t n, std::vector<long double>& column) {
  if (fd_ < 0) FailWith(EBADF);
  if (n <= 0) return;  // positioning at value 0 alone cannot fail
  if (column.size() < std::size_t(n) + 1) column.resize(std::size_t(n) + 1);
  // The positioning for row 0 lies at value index c: before the start of the
  // file for a negative column, which fails before any value is read.
  if (c < 0) FailWith(EINVAL);

  const std::int32_t blockRows = n < blockRows_ ? n : blockRows_;
  const std::size_t bufferBytes = std::size_t(blockRows - 1) * RowBytes + ValueBytes;
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[bufferBytes]);
  long double* out = column.data();
  TScaleCache scales;

  for (std::int32_t row = 0; row < n;) {
    const std::int32_t rows = n - row < blockRows ? n - row : blockRows;
    // Value index 15 r + c and its byte offset in 64 bits: no wrap for any
    // column or row, and offsets of 2 GiB and more stay exact.
    const std::int64_t first = (std::int64_t(row) * RecordColumns + c) * ValueBytes;
    const std::size_t wanted = std::size_t(rows - 1) * RowBytes + ValueBytes;
    std::size_t got = 0;
    int error = 0;
    while (got < wanted) {
      const ssize_t r =
          ::pread(fd_, buffer.get() + got, wanted - got, off_t(first + std::int64_t(got)));
      if (r > 0) {
        got += std::size_t(r);
      } else if (r == 0) {
        break;  // the file ends early: it was shortened during the build
      } else if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    // Store every value that came whole, in row order; the first value that
    // did not is the failing read, and nothing after it is stored.
    const std::int32_t whole =
        got >= wanted
            ? rows
            : (got < std::size_t(ValueBytes) ? 0 : std::int32_t((got - ValueBytes) / RowBytes) + 1);
    for (std::int32_t k = 0; k < whole; ++k)
      out[std::size_t(row) + std::size_t(k) + 1] =
          DecodeBytes(buffer.get() + std::size_t(k) * RowBytes, scales);
    if (whole < rows) {
      if (error != 0) FailWith(error);
      throw EInOutError(ShortReadMessage);
    }
    row += rows;
  }
}

void TRecordFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) FailWith(errno);
}

std::string TimeProblem(std::int64_t row, long double time, long double previous) {
  if (!std::isfinite(time)) return "время в строке " + std::to_string(row) + " не число";
  if (time < previous) return "время в строке " + std::to_string(row) + " меньше, чем в предыдущей";
  return {};
}

std::string RecordTimeProblem(const std::string& fileName) {
  TRecordFile file;
  file.Open(fileName);
  const std::int32_t rows = file.RowCount();
  std::vector<long double> times;
  file.ReadRecordColumn(ColumnTime, rows, times);
  file.Close();
  long double previous = -std::numeric_limits<long double>::infinity();
  for (std::int32_t r = 1; r <= rows; ++r) {
    if (std::string problem = TimeProblem(r, times[static_cast<std::size_t>(r)], previous);
        !problem.empty())
      return problem;
    previous = times[static_cast<std::size_t>(r)];
  }
  return {};
}

}  // namespace DravikPlot
