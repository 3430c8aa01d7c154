#include "record/CsvExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/AtomicFile.h"
#include "plot/RunRecord.h"

namespace DravikRecord {

using DravikPlot::RecordColumnNames;
using DravikPlot::RecordColumns;
using DravikPlot::RowBytes;
using DravikPlot::ValueBytes;

TCsvFormat CsvFormatFor(char decimalSeparator) {
  return decimalSeparator == ',' ? TCsvFormat{',', ';'} : TCsvFormat{decimalSeparator, ','};
}

std::string CsvValue(long double value, char decimalSeparator) {
  // to_chars without a precision gives the shortest text that round-trips,
  // in the C locale whatever the process's locale is.
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  std::string out(text.data(), error == std::errc() ? end : text.data());
  for (char& c : out)
    if (c == '.') c = decimalSeparator;
  return out;
}

namespace {

/// A header field: quoted only when it holds a separator, a quote or a line
/// break (no column name does today).
std::string HeaderField(std::string_view name, char field) {
  if (name.find_first_of(std::string{field, '"', '\n', '\r'}) == std::string_view::npos)
    return std::string(name);
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

/// A record file open for reading, closed on every way out: only a regular
/// file, and only as much of it as it held when opened, so that a file that
/// grows while it is read (or a device without end) cannot run on.
class TInput {
 public:
  explicit TInput(const std::string& name) : name_(name) {
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) Fail();
    struct stat info {};
    if (::fstat(fd_, &info) != 0) Fail();
    if (!S_ISREG(info.st_mode)) {
      ::close(fd_);
      throw DravikBase::EFileRefused("«" + name + "» — это " +
                                     DravikBase::FileKindOf(info.st_mode) +
                                     "; читается только обычный файл");
    }
    left_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~TInput() { ::close(fd_); }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;

  /// The bytes the file held when it was opened.
  std::uint64_t Size() const { return size_ + left_; }

  /// Fills buffer as far as the file went when it was opened; returns the
  /// bytes read.
  std::size_t Read(std::vector<std::uint8_t>& buffer) {
    std::size_t done = 0;
    while (done < buffer.size() && left_ > 0) {
      const std::size_t want = std::min<std::uint64_t>(buffer.size() - done, left_);
      const ssize_t n = ::read(fd_, buffer.data() + done, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail();
      // Cut short while read: what is left of it is taken as it now is.
      if (n == 0) {
        left_ = 0;
        break;
      }
      done += static_cast<std::size_t>(n);
      left_ -= static_cast<std::uint64_t>(n);
      size_ += static_cast<std::uint64_t>(n);
    }
    return done;
  }

 private:
  [[noreturn]] void Fail() {
    const int error = errno;
    if (fd_ >= 0) ::close(fd_);
    throw DravikPlot::EInOutError("не прочитать «" + name_ + "»: " + std::strerror(error));
  }
  std::string name_;
  int fd_ = -1;
  std::uint64_t left_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace

std::string CsvHeader(TCsvFormat format) {
  std::string text;
  for (int c = 0; c < RecordColumns; ++c) {
    if (c > 0) text += format.Field;
    text += HeaderField(RecordColumnNames[c], format.Field);
  }
  return text + "\r\n";
}

std::string CsvLine(const TRecordRow& row, TCsvFormat format) {
  std::string text;
  for (int c = 0; c < RecordColumns; ++c) {
    if (c > 0) text += format.Field;
    text += CsvValue(row[static_cast<std::size_t>(c)], format.Decimal);
  }
  return text + "\r\n";
}

TCsvWriter::TCsvWriter(const std::string& fileName, bool replace, TCsvFormat format)
    : file_(fileName, replace), format_(format) {
  file_.Append(CsvHeader(format_));
}

void TCsvWriter::Append(const TRecordRow& row) { file_.Append(CsvLine(row, format_)); }

TCsvResult WriteCsvFile(const std::string& recordFile, const std::string& csvFile, bool replace,
                        TCsvFormat format) {
  DravikBase::CheckDistinct({{"--output", csvFile}}, {{"--to-csv", recordFile}});
  TInput in(recordFile);
  if (in.Size() < static_cast<std::uint64_t>(RowBytes)) {
    throw DravikBase::EFileRefused("«" + recordFile + "» — не файл записи расчёта: в нём " +
                                   std::to_string(in.Size()) + " байт, меньше одной строки (" +
                                   std::to_string(RowBytes) + ")");
  }
  TCsvWriter out(csvFile, replace, format);

  // Whole rows in blocks of about a megabyte, written out as they come.
  constexpr std::size_t BlockRows = (1 << 20) / RowBytes;
  std::vector<std::uint8_t> block(BlockRows * RowBytes);
  std::int64_t rows = 0;
  long double previous = -std::numeric_limits<long double>::infinity();
  for (;;) {
    const std::size_t got = in.Read(block);
    const std::size_t whole = got / RowBytes;
    for (std::size_t r = 0; r < whole; ++r) {
      TRecordRow row;
      for (int c = 0; c < RecordColumns; ++c) {
        std::array<std::uint8_t, ValueBytes> bytes;
        std::memcpy(bytes.data(), block.data() + r * RowBytes + c * ValueBytes, ValueBytes);
        row[static_cast<std::size_t>(c)] = DravikPlot::DecodeExtended(bytes);
      }
      // A file whose first column is no model time is something else, read
      // as if it were a record.
      if (const std::string problem = DravikPlot::TimeProblem(rows + 1, row[0], previous);
          !problem.empty())
        throw DravikBase::EFileRefused("«" + recordFile + "» — не файл записи расчёта: " + problem);
      previous = row[0];
      out.Append(row);
      ++rows;
    }
    if (got < block.size()) break;
  }
  return {out.Commit(), rows};
}

}  // namespace DravikRecord
