#include "record/CsvExport.h"

#include <array>
#include <charconv>

#include "base/AtomicFile.h"
#include "plot/RunRecord.h"
#include "record/RecordInput.h"

namespace DravikRecord {

using DravikPlot::RecordColumnNames;
using DravikPlot::RecordColumns;

TCsvFormat CsvFormatFor(char decimalSeparator) {
  return decimalSeparator == ',' ? TCsvFormat{',', ';'} : TCsvFormat{decimalSeparator, ','};
}

TCsvFormat CsvFormatFor(char decimalSeparator, char field) {
  if (field == 0) return CsvFormatFor(decimalSeparator);
  // A comma between the fields leaves the comma no other use.
  return {field == ',' ? '.' : decimalSeparator, field};
}

char CsvFieldSeparator(std::string_view choice) {
  if (choice == ";") return ';';
  if (choice == ",") return ',';
  if (choice == "tab" || choice == "\t") return '\t';
  return 0;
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
  TRecordInput in(recordFile);
  TCsvWriter out(csvFile, replace, format);
  // Written out as they come; the file is named only once every row is in.
  TRecordRow row;
  std::int64_t rows = 0;
  while (in.Next(row)) {
    out.Append(row);
    ++rows;
  }
  return {out.Commit(), rows};
}

}  // namespace DravikRecord
