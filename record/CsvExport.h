// Run-record files as CSV, in the form a spreadsheet of the user's locale
// opens directly: a header of the column names, then one line per row, each
// value in the fewest digits that read back to its very bits.
#pragma once

#include <cstdint>
#include <string>

namespace DravikRecord {

/// The separators of a CSV file: a decimal comma calls for ';' between the
/// fields, as spreadsheets of such locales expect; a point for ','.
struct TCsvFormat {
  char Decimal = '.';
  char Field = ',';
};

/// The format for a locale whose decimal separator is decimalSeparator.
TCsvFormat CsvFormatFor(char decimalSeparator);

/// The shortest text of value that reads back (with the decimal separator
/// put back to a point) to the same 80-bit value: "1,25e-13", "998", "inf",
/// "nan".
std::string CsvValue(long double value, char decimalSeparator);

/// Writes the CSV of the run-record file recordFile to csvFile: a header
/// line of the quantities' names, then every whole row (a partial row at the
/// end is left out). The CSV appears under its name only whole, through the
/// same checks of the target as a run-record (DravikBase::OutputTarget); an
/// existing file is replaced only with replace. Returns the rows written.
/// Throws DravikBase::EFileError (EFileRefused for a target never written
/// over) or DravikPlot::EInOutError when the record cannot be read.
std::int64_t WriteCsvFile(const std::string& recordFile, const std::string& csvFile, bool replace,
                          TCsvFormat format);

}  // namespace DravikRecord
