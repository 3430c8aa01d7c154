// A run-record file read whole, row by row, for a conversion into another
// format: only a regular file that looks like a record, and only as much of
// it as it held when it was opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/RecordRow.h"

namespace DravikRecord {

/// The rows of a run-record file in order. The file must be a regular file
/// that holds at least one whole row, and its time column must be finite and
/// never decrease: anything else is no run record and is refused
/// (DravikBase::EFileRefused), at the opening or at the row at fault. A
/// partial row at the end is left out. Throws DravikPlot::EInOutError when
/// the file cannot be read.
class TRecordInput {
 public:
  explicit TRecordInput(const std::string& fileName);
  ~TRecordInput();
  TRecordInput(const TRecordInput&) = delete;
  TRecordInput& operator=(const TRecordInput&) = delete;

  /// Whole rows the file held when it was opened.
  std::int64_t Rows() const { return rows_; }
  /// The next row; false after the last.
  bool Next(TRecordRow& row);

 private:
  /// Fills the block from the file; the bytes read.
  std::size_t Fill();
  [[noreturn]] void Fail();

  std::string name_;
  int fd_ = -1;
  std::uint64_t left_ = 0;  ///< bytes of the file still to read
  std::int64_t rows_ = 0;
  std::int64_t done_ = 0;  ///< rows handed out
  std::vector<std::uint8_t> block_;
  std::size_t blockRows_ = 0;  ///< whole rows in the block
  std::size_t next_ = 0;       ///< the block's next row
  long double previous_;
};

}  // namespace DravikRecord
