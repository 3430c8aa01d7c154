#include "record/CsvExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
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

/// An open file for reading, closed on every way out.
class TInput {
 public:
  explicit TInput(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) Fail(name);
  }
  ~TInput() {
    if (fd_ >= 0) ::close(fd_);
  }
  TInput(const TInput&) = delete;
  TInput& operator=(const TInput&) = delete;
  /// Fills buffer as far as the file goes; returns the bytes read.
  std::size_t Read(std::vector<std::uint8_t>& buffer, const std::string& name) {
    std::size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = ::read(fd_, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(name);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  [[noreturn]] static void Fail(const std::string& name) {
    throw DravikPlot::EInOutError("не прочитать «" + name + "»: " + std::strerror(errno));
  }
  int fd_;
};

}  // namespace

std::int64_t WriteCsvFile(const std::string& recordFile, const std::string& csvFile, bool replace,
                          TCsvFormat format) {
  DravikBase::TAtomicFile out(csvFile, replace);
  TInput in(recordFile);

  std::string text;
  for (int c = 0; c < RecordColumns; ++c) {
    if (c > 0) text += format.Field;
    text += HeaderField(RecordColumnNames[c], format.Field);
  }
  text += "\r\n";

  // Whole rows in blocks of about a megabyte, written out as they come.
  constexpr std::size_t BlockRows = (1 << 20) / RowBytes;
  std::vector<std::uint8_t> block(BlockRows * RowBytes);
  std::int64_t rows = 0;
  for (;;) {
    const std::size_t got = in.Read(block, recordFile);
    const std::size_t whole = got / RowBytes;
    for (std::size_t r = 0; r < whole; ++r) {
      for (int c = 0; c < RecordColumns; ++c) {
        std::array<std::uint8_t, ValueBytes> bytes;
        std::memcpy(bytes.data(), block.data() + r * RowBytes + c * ValueBytes, ValueBytes);
        if (c > 0) text += format.Field;
        text += CsvValue(DravikPlot::DecodeExtended(bytes), format.Decimal);
      }
      text += "\r\n";
    }
    rows += static_cast<std::int64_t>(whole);
    out.Append(text);
    text.clear();
    if (got < block.size()) break;
  }
  out.Finish();
  DravikBase::RenameTogether({&out});
  return rows;
}

}  // namespace DravikRecord
