// Run-record files: bare rows of fifteen 10-byte little-endian x87 extended
// reals, no header. Read only: never written, created, truncated or locked.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace DravikPlot {

/// Values per row of a run-record file, and bytes per value.
inline constexpr int RecordColumns = 15;
inline constexpr int ValueBytes = 10;

/// Bytes of one whole row.
inline constexpr int RowBytes = RecordColumns * ValueBytes;

/// The columns of a row, in file order.
enum TRecordColumn {
  ColumnTime,
  ColumnMeanSpeed,
  ColumnRmsSpeed,
  ColumnPressure,
  ColumnDispersion,
  ColumnTemperature,
  ColumnFrequency,
  ColumnLiquidCount,
  ColumnGasCount,
  ColumnLiquidTemperature,
  ColumnGasTemperature,
  ColumnTotalEnergy,
  ColumnSuppliedEnergy,
  ColumnPotentialEnergy,
  ColumnKineticEnergy,
};
static_assert(ColumnKineticEnergy + 1 == RecordColumns);

/// The quantities' names (UTF-8) in column order, as the plotting tab's axis
/// selectors list them: a selector's index is the column it reads.
inline constexpr std::string_view RecordColumnNames[RecordColumns] = {
    "Время",       "Ср. скорость", "Кв. скорость",    "Давление",        "Дисперсия",
    "Температура", "Частота",      "Кол-во жидкости", "Кол-во газа",     "T жидкости",
    "T газа",      "Полная E",     "Подведенная E",   "Потенциальная E", "Кинетическая E"};

/// The quantities' units (UTF-8) in column order, in the units of the
/// shipped parameters (centimetre, gram, second, kelvin; energies per
/// molecule in U0); empty for a count. The model itself never converts
/// units, so these hold for any parameters in those units.
inline constexpr std::string_view RecordColumnUnits[RecordColumns] = {
    "с", "см/с", "см/с", "дин/см", "см²/с²", "К",  "1/(с·см)", "",
    "",  "К",    "К",    "U0",     "U0",     "U0", "U0"};

/// The text of a read that found the file shorter than the row count taken
/// at the start of the build (another program shortened it meanwhile).
inline constexpr const char* ShortReadMessage = "Read beyond end of file";

/// A failed file step; what() is the platform's text for the I/O error.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The ten bytes of an x87 extended value, decoded explicitly.
///
/// Sign bit 15 of bytes 8-9, biased exponent e in bits 0-14, significand m in
/// bytes 0-7 with an explicit integer bit: e in 1..32766 gives
/// m * 2^(e - 16383 - 63), e = 0 gives m * 2^(1 - 16383 - 63) (zero, denormal
/// or pseudo-denormal), e = 32767 gives an infinity when m is 8000...0 and a
/// quiet NaN of the stored sign otherwise (the payload is not kept;
/// pseudo-infinities and signalling NaNs come out as quiet NaNs).
/// Unnormals (e > 0, integer bit clear) take their value by the same formula.
long double DecodeExtended(const std::array<std::uint8_t, ValueBytes>& bytes);

/// The ten bytes of value, the inverse of DecodeExtended for every value
/// except NaN payloads (a NaN is written as the default quiet NaN).
std::array<std::uint8_t, ValueBytes> EncodeExtended(long double value);

/// Why a row's time cannot follow the time of the row before it in a run
/// record, where model time is finite and never goes back: empty when it
/// can. `row` counts from 1; the first row follows -infinity.
std::string TimeProblem(std::int64_t row, long double time, long double previous);

/// Why the file does not look like a run record: the first TimeProblem of
/// its time column; empty when there is none (a file of no whole row
/// included). The format has no header, so this is all that tells a record
/// from another file. Throws EInOutError when the file cannot be read.
std::string RecordTimeProblem(const std::string& fileName);

/// An open run-record file. Every step is checked and throws EInOutError.
///
/// The reader gives the values and failures of one positioning and one
/// 10-byte read per value, but fetches whole runs of rows with one positioned
/// read per block and picks the column out. Byte offsets are 64-bit, so files
/// of 2 GiB and more read correctly. Counts and value indices are 32-bit
/// signed: a file of more than 2^31 - 1 whole values counts as its first
/// 2^31 - 1 values (143 165 576 rows), the rest is never read.
class TRecordFile {
 public:
  /// Rows fetched by one read of ReadRecordColumn unless changed: about 4 MiB.
  static constexpr std::int32_t DefaultBlockRows = (4 << 20) / RowBytes;

  TRecordFile() = default;
  TRecordFile(const TRecordFile&) = delete;
  TRecordFile& operator=(const TRecordFile&) = delete;
  ~TRecordFile();  ///< closes quietly if still open

  /// Opens an existing file for reading only. A folder fails ("Is a
  /// directory"), as the file step of a missing or unreadable file does.
  void Open(const std::string& fileName);
  /// Whole rows: (size / 10) / 15, taken now.
  std::int32_t RowCount();
  /// Column c (0..14; -1 fails at the positioning for row 0) of rows 0..n-1
  /// into elements 1..n of column, which must hold n + 1 elements (it is
  /// enlarged when shorter). On a failure the elements of the rows before the
  /// failing value are filled and the others are left untouched.
  void ReadRecordColumn(int c, std::int32_t n, std::vector<long double>& column);
  void Close();

  /// Rows per read (at least 1); tests use small blocks to cross block edges.
  void SetBlockRows(std::int32_t rows) { blockRows_ = rows < 1 ? 1 : rows; }

 private:
  int fd_ = -1;
  std::int32_t blockRows_ = DefaultBlockRows;
};

}  // namespace DravikPlot
