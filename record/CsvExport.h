// Run-record files as CSV, in the form a spreadsheet of the user's locale
// opens directly: a header of the column names, then one line per row, each
// value in the fewest digits that read back to its very bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/AtomicFile.h"
#include "record/RecordRow.h"

namespace DravikRecord {

/// The separators of a CSV file: a decimal comma calls for ';' between the
/// fields, as spreadsheets of such locales expect; a point for ','.
struct TCsvFormat {
  char Decimal = '.';
  char Field = ',';
};

/// The format for a locale whose decimal separator is decimalSeparator.
TCsvFormat CsvFormatFor(char decimalSeparator);
/// The format with the field separator chosen (0: the locale's, as above):
/// ';' or a tab keep the locale's decimal separator, ',' takes a point.
TCsvFormat CsvFormatFor(char decimalSeparator, char field);

/// The field separator a choice on the command line names: ";", "," or
/// "tab" (or a tab itself); 0 for anything else.
char CsvFieldSeparator(std::string_view choice);

/// The shortest text of value that reads back (with the decimal separator
/// put back to a point) to the same 80-bit value: "1,25e-13", "998", "inf",
/// "nan".
std::string CsvValue(long double value, char decimalSeparator);

/// The header line of the quantities' names, and a row's line; each ends in
/// CR LF.
std::string CsvHeader(TCsvFormat format);
std::string CsvLine(const TRecordRow& row, TCsvFormat format);

/// The CSV of a record written as the record is, row by row, through the
/// one atomic writer: the file is created at construction (and the name
/// judged then), takes a line per row, and appears under its name whole at
/// Commit.
class TCsvWriter {
 public:
  /// Throws DravikBase::EFileError (EFileRefused for a name never written
  /// over).
  TCsvWriter(const std::string& fileName, bool replace, TCsvFormat format);
  /// A row's line. A failed write throws DravikBase::EFileError; the lines
  /// before the block that failed are kept whole.
  void Append(const TRecordRow& row);
  /// The rows kept, the header's line not counted.
  std::int64_t Rows() const { return file_.Units() > 0 ? file_.Units() - 1 : 0; }
  /// The write that failed and cut the file short; empty while none has.
  const std::string& Failure() const { return file_.Failure(); }
  DravikBase::TCommitted Commit() { return file_.Commit(); }
  const std::string& FileName() const { return file_.Name(); }

 private:
  DravikBase::TAtomicFile file_;
  TCsvFormat format_;
};

/// Writes the CSV of the run-record file recordFile to csvFile: a header
/// line of the quantities' names, then every whole row (a partial row at the
/// end is left out) of what the file held when it was opened. The two names
/// must denote two files; the record must be a regular file that holds at
/// least one row, and its time column must be finite and never decrease:
/// anything else is no run record and is refused (DravikBase::EFileRefused).
/// The CSV appears under its name only whole; an existing file is replaced
/// only with replace. Returns where it went and its rows. Throws
/// DravikBase::EFileError (EFileRefused for a target never written over) or
/// DravikPlot::EInOutError when the record cannot be read.
struct TCsvResult {
  DravikBase::TCommitted File;
  std::int64_t Rows = 0;
};
TCsvResult WriteCsvFile(const std::string& recordFile, const std::string& csvFile, bool replace,
                        TCsvFormat format);

}  // namespace DravikRecord
