// Run records as spreadsheet books (.xlsx), which every spreadsheet opens
// with numbers as numbers whatever its locale: a sheet of the record's rows
// under Russian column names with their units, a sheet of the added
// quantities when they are recorded, and a chart of the temperature against
// the supplied energy. Each value is the record's value rounded to double,
// as a cell holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "record/RecordRow.h"

namespace DravikRecord {

/// Rows of values a book's sheet holds below its header line.
inline constexpr std::int64_t MaxXlsxRows = 1048575;

/// The header of the record's sheet: each quantity's name with its unit
/// ("Время, с"; a count has none).
std::vector<std::string> XlsxRecordHeader();
/// The header of the added quantities' sheet: the cycle, then each added
/// quantity with its unit.
std::vector<std::string> XlsxAddedHeader();

/// What a cell holds for a record's value: the value rounded to the nearest
/// double, which the book holds in 16 significant digits; false for a value
/// with no such number (a NaN, an infinity, a magnitude beyond
/// 1.797693134862315e308, whose 16 digits would read as infinity), whose
/// cell stays empty. A value below the double's range rounds to a denormal
/// or to zero.
bool XlsxCellValue(long double value, double& cell);

/// A book written as the record is, row by row, in constant memory. The
/// book's file is created at construction through the one atomic writer
/// (the name judged then); the rows go to the library's temporary files in
/// a private folder, and at Commit the book is put together there and its
/// bytes copied into the file, which then takes its name. A book that
/// cannot be put together or copied whole is never named.
class TXlsxWriter {
 public:
  /// With added, the book has a sheet of the added quantities too. Throws
  /// DravikBase::EFileError (EFileRefused for a name never written over).
  TXlsxWriter(const std::string& fileName, bool replace, bool added = false);
  ~TXlsxWriter();
  TXlsxWriter(const TXlsxWriter&) = delete;
  TXlsxWriter& operator=(const TXlsxWriter&) = delete;

  /// A row of the record. Throws DravikBase::EFileError when the library
  /// refuses it (beyond MaxXlsxRows, among others).
  void Append(const TRecordRow& row);
  /// A row of the added quantities: the cycle and the quantities' values
  /// (the live series' latest values, from the first added one on).
  void AppendAdded(std::int32_t cycle, const std::vector<long double>& latest);

  /// The record's rows written.
  std::int64_t Rows() const { return rows_; }
  /// Cells left empty for a value with no number in a double.
  std::int64_t EmptyCells() const { return empty_; }
  /// Why a row was refused, which ends a recording; the rows before it are
  /// in the book. Empty while none has been.
  const std::string& Failure() const { return failure_; }
  /// Puts the book together and gives its file its name. Throws
  /// DravikBase::EFileError, leaving nothing under the name.
  DravikBase::TCommitted Commit();
  const std::string& FileName() const { return file_.Name(); }

 private:
  struct TBook;
  DravikBase::TAtomicFile file_;
  std::unique_ptr<TBook> book_;
  std::int64_t rows_ = 0;
  std::int64_t addedRows_ = 0;
  std::int64_t empty_ = 0;
  std::string failure_;
};

/// Writes the book of the run-record file recordFile to xlsxFile, as
/// WriteCsvFile writes its CSV: the same checks of the record and of the two
/// names, and a record of more rows than a sheet holds is refused
/// (DravikBase::EFileRefused) before anything is written.
struct TXlsxResult {
  DravikBase::TCommitted File;
  std::int64_t Rows = 0;
  std::int64_t EmptyCells = 0;
};
TXlsxResult WriteXlsxFile(const std::string& recordFile, const std::string& xlsxFile, bool replace);

}  // namespace DravikRecord
