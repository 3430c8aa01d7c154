// Fuzz target: the run-record reader and the plot builder on arbitrary bytes,
// with arbitrary column selections and bound options.
//
// - The reader, with any block size, gives for every row of a column exactly
//   the value of its ten bytes decoded on their own.
// - A build ends in a picture or in one of the documented errors: a file
//   step (EInOutError), the arithmetic (EFloatError) or memory
//   (EOutOfMemory). Anything else escapes and is reported.
// - A failed build leaves the view as it was, labels and pixels; a good one
//   writes every label.
// - The file is never written.
//
// Input: six bytes of selections (column X, column Y, then the minimum and
// maximum options of X and Y), one byte of reader settings (block rows,
// column, decimal separator), then the file's bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/FloatErrors.h"
#include "plot/PlotBuilder.h"
#include "plot/RunRecord.h"

namespace {

using namespace DravikPlot;

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

/// One file in memory for the whole run, refilled for each input and opened
/// by its name in /proc as the window opens a chosen file.
class TMemoryFile {
 public:
  TMemoryFile() : fd_(::memfd_create("record", MFD_CLOEXEC)) {
    if (fd_ < 0) Fault("memfd_create failed");
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  void Fill(const std::uint8_t* data, std::size_t size) {
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, data, size, 0) != ssize_t(size)) {
      Fault("cannot fill the file");
    }
  }
  /// The file's bytes now.
  std::vector<std::uint8_t> Bytes(std::size_t size) const {
    std::vector<std::uint8_t> bytes(size + 1);
    const ssize_t n = ::pread(fd_, bytes.data(), bytes.size(), 0);
    bytes.resize(n < 0 ? 0 : std::size_t(n));
    return bytes;
  }
  const std::string& Name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

void CheckReader(const std::string& name, const std::uint8_t* bytes, std::size_t size, int column,
                 std::int32_t blockRows) {
  TRecordFile file;
  file.SetBlockRows(blockRows);
  file.Open(name);
  const std::int32_t rows = file.RowCount();
  if (rows != std::int32_t(size / RowBytes)) Fault("row count");
  std::vector<long double> values(std::size_t(rows) + 1);
  file.ReadRecordColumn(column, rows, values);
  file.Close();
  for (std::int32_t r = 0; r < rows; ++r) {
    std::array<std::uint8_t, ValueBytes> raw{};
    std::memcpy(raw.data(), bytes + (std::size_t(r) * RecordColumns + column) * ValueBytes,
                ValueBytes);
    const long double expected = DecodeExtended(raw);
    const long double got = values[std::size_t(r) + 1];
    if (std::memcmp(&expected, &got, ValueBytes) != 0) Fault("reader value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t Header = 7;
  if (size < Header) return 0;
  static TMemoryFile file;
  // One view across all inputs, as the window keeps it, and what it showed.
  static TPlotView view;
  static TPlotView shown;
  static int builds = 0;

  // Columns -1 (a selector typed over) to 16, bound options -1 to 3: the
  // selectors' and radio groups' indices and a few beyond them.
  TPlotOptions options;
  options.ColumnX = data[0] % 18 - 1;
  options.ColumnY = data[1] % 18 - 1;
  options.MinX = data[2] % 5 - 1;
  options.MaxX = data[3] % 5 - 1;
  options.MinY = data[4] % 5 - 1;
  options.MaxY = data[5] % 5 - 1;
  const std::int32_t blockRows = 1 + (data[6] & 7);
  const int readerColumn = (data[6] >> 3) % RecordColumns;
  const char separator = data[6] & 0x80 ? ',' : '.';
  const std::uint8_t* bytes = data + Header;
  const std::size_t length = size - Header;

  file.Fill(bytes, length);
  CheckReader(file.Name(), bytes, length, readerColumn, blockRows);

  // A label no build writes marks the view, so a failure that touched it
  // shows.
  view.Labels[PlotMinYLabel] = "before " + std::to_string(++builds);
  shown.Labels = view.Labels;
  bool built = false;
  try {
    BuildPlot(file.Name(), options, separator, 0xFFF0F0F0u, view);
    built = true;
  } catch (const EInOutError&) {
  } catch (const DravikBase::EFloatError&) {
  } catch (const DravikBase::EOutOfMemory&) {
  }
  if (built) {
    for (const std::string& label : view.Labels) {
      if (label.empty() || label.rfind("before ", 0) == 0) Fault("a label not written");
    }
    if (view.Pixels.size() != std::size_t(PlotWidth) * PlotHeight) Fault("picture size");
    shown.Pixels = view.Pixels;
  } else if (view.Labels != shown.Labels || view.Pixels != shown.Pixels) {
    Fault("a failed build changed the view");
  }

  const std::vector<std::uint8_t> after = file.Bytes(length);
  if (after.size() != length || std::memcmp(after.data(), bytes, length) != 0) {
    Fault("the file was written");
  }
  return 0;
}
