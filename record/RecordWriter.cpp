/*
 * Packs each row into one block of bytes and hands it to the atomic file in a single call.
 */
#include "record/RecordWriter.h"

#include <array>

namespace DravikRecord {

TRecordWriter::TRecordWriter(std::string fileName, bool replace, TTempFile temp)
    : file_(std::move(fileName), replace, temp) {}

void TRecordWriter::Append(const TRecordRow& row) {
  std::array<char, DravikPlot::RowBytes> bytes;
  for (std::size_t c = 0; c < row.size(); ++c) {
    const auto value = DravikPlot::EncodeExtended(row[c]);
    // Values lie back to back in column order: at 10 bytes each, column 2 starts at byte 20.
    std::copy(value.begin(), value.end(), bytes.begin() + c * DravikPlot::ValueBytes);
  }
  file_.Append({bytes.data(), bytes.size()});
}

}  // namespace DravikRecord
