// Run-record files: bare rows of fifteen 10-byte little-endian x87 extended
// reals, no header. Read only: never written, created, truncated or locked.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace DravikPlot {

/// Values per row of a run-record file, and bytes per value.
inline constexpr int RecordColumns = 15;
inline constexpr int ValueBytes = 10;

/// A failed file step; what() is the platform's text for the I/O error.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The ten bytes of an x87 extended value, decoded explicitly.
long double DecodeExtended(const std::array<std::uint8_t, ValueBytes>& bytes);
std::array<std::uint8_t, ValueBytes> EncodeExtended(long double value);

/// An open run-record file. Every step is checked and throws EInOutError.
class TRecordFile {
 public:
  TRecordFile() = default;
  TRecordFile(const TRecordFile&) = delete;
  TRecordFile& operator=(const TRecordFile&) = delete;
  ~TRecordFile();  ///< closes quietly if still open

  /// Opens an existing file for reading only.
  void Open(const std::string& fileName);
  /// Whole rows: (size / 10) / 15, taken now.
  std::int32_t RowCount();
  /// Column c (0..14; -1 fails at the positioning for row 0) of rows 0..n-1
  /// into elements 1..n of column, which must hold n + 1 elements.
  void ReadRecordColumn(int c, std::int32_t n, std::vector<long double>& column);
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace DravikPlot
