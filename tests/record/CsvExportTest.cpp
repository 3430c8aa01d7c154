// Run-record files as CSV: what a spreadsheet of each locale opens, and
// values that read back to their very bits.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "plot/RunRecord.h"
#include "record/CsvExport.h"
#include "tests/record/RecordTestSupport.h"

namespace {

using DravikRecordTest::ReadBytes;
using DravikRecordTest::ReadColumns;
using DravikRecordTest::TTempDir;
using DravikRecordTest::WriteText;

std::vector<std::string> Split(const std::string& line, char field) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == field) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

/// The lines of a CSV text, each without its "\r\n".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "every line ends in CRLF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

/// The value of a field read back with the locale's decimal separator (by
/// strtold in the test's C locale, which, unlike from_chars, also gives the
/// subnormals it reports as underflows).
long double Parse(std::string text, char decimal) {
  for (char& c : text)
    if (c == decimal) c = '.';
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  EXPECT_TRUE(!text.empty() && end == text.c_str() + text.size()) << text;
  return value;
}

bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, DravikPlot::ValueBytes) == 0;
}

/// Checks that csv holds the header and, value for value, the rows of the
/// record.
void ExpectSameTable(const std::string& recordFile, const std::string& csvText,
                     DravikRecord::TCsvFormat format) {
  std::int32_t rows = 0;
  const auto columns = ReadColumns(recordFile, rows);
  const std::vector<std::string> lines = Lines(csvText);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows) + 1);
  const std::vector<std::string> header = Split(lines[0], format.Field);
  ASSERT_EQ(header.size(), static_cast<std::size_t>(DravikPlot::RecordColumns));
  for (int c = 0; c < DravikPlot::RecordColumns; ++c)
    EXPECT_EQ(header[c], DravikPlot::RecordColumnNames[c]);
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::vector<std::string> fields = Split(lines[r + 1], format.Field);
    ASSERT_EQ(fields.size(), static_cast<std::size_t>(DravikPlot::RecordColumns)) << lines[r + 1];
    for (int c = 0; c < DravikPlot::RecordColumns; ++c) {
      const long double expected = columns[c][r + 1];
      EXPECT_TRUE(SameBits(Parse(fields[c], format.Decimal), expected))
          << "row " << r << " column " << c << ": " << fields[c];
    }
  }
}

int Recorder(const std::string& environment, const std::string& arguments) {
  const std::string command =
      environment + " '" + std::string(DRAVIK_RECORD_EXE) + "' " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A recorded run and its CSV in the same run, in a point locale and a comma
// locale: the fields are split as that locale's spreadsheet splits them, and
// every value reads back to the record's bits.
TEST(CsvExport, ARecordedRunReadsBackToTheLastBitInEachLocale) {
  const struct {
    const char* locale;
    DravikRecord::TCsvFormat format;
  } cases[] = {{"C", {'.', ','}}, {"ru_RU.UTF-8", {',', ';'}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    TTempDir dir;
    const std::string env = std::string("env -u LC_ALL -u LANG LC_NUMERIC=") + c.locale;
    ASSERT_EQ(
        Recorder(env, "-o '" + dir.File("run.rec") +
                          "' --molecules 40 --shape rectangle --size 6e-7 --start-ek 5 "
                          "--delta-ek 0.05 --max-el 1 --cycles 120 --every 3 --seed 7 --csv '" +
                          dir.File("run.csv") + "'"),
        0);
    const std::string csv = ReadBytes(dir.File("run.csv"));
    ExpectSameTable(dir.File("run.rec"), csv, c.format);
    if (c.format.Decimal == ',') {
      EXPECT_EQ(csv.find('.', csv.find("\r\n")), std::string::npos) << "no point in the values";
    }

    // The same table from the finished record.
    ASSERT_EQ(
        Recorder(env, "--to-csv '" + dir.File("run.rec") + "' -o '" + dir.File("again.csv") + "'"),
        0);
    EXPECT_EQ(ReadBytes(dir.File("again.csv")), csv);
  }
}

// Values no run writes but a file may hold, and a partial row at the end.
TEST(CsvExport, EveryKindOfValueRoundTripsAndAPartialRowIsLeftOut) {
  constexpr long double inf = std::numeric_limits<long double>::infinity();
  const long double values[] = {0.0L,
                                -0.0L,
                                0.1L,
                                -1.0L / 3,
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::lowest(),
                                std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::denorm_min(),
                                std::nextafter(1.0L, 2.0L),
                                1e-13L,
                                998,
                                inf,
                                -inf,
                                std::numeric_limits<long double>::quiet_NaN(),
                                6.02214076e23L};
  static_assert(std::size(values) == DravikPlot::RecordColumns);
  std::string record;
  for (int row = 0; row < 2; ++row)
    for (long double v : values) {
      const auto bytes = DravikPlot::EncodeExtended(row == 0 ? v : -v);
      record.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  record += std::string(25, '\x7f');  // two and a half values of a third row
  TTempDir dir;
  WriteText(dir.File("odd.rec"), record);
  for (const char decimal : {'.', ','}) {
    SCOPED_TRACE(decimal);
    const DravikRecord::TCsvFormat format = DravikRecord::CsvFormatFor(decimal);
    EXPECT_EQ(
        DravikRecord::WriteCsvFile(dir.File("odd.rec"), dir.File("odd.csv"), true, format).Rows, 2);
    ExpectSameTable(dir.File("odd.rec"), ReadBytes(dir.File("odd.csv")), format);
  }
}

// The CSV goes only where a record would: a folder is refused before the
// run, and an existing file is kept without --force.
TEST(CsvExport, TargetsARecordWouldNotTakeAreRefusedBeforeTheRun) {
  TTempDir dir;
  const std::string run = "-o '" + dir.File("run.rec") + "' --cycles 5 --seed 1 ";
  EXPECT_EQ(Recorder("", run + "--csv '" + dir.File("") + "'"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("run.rec"))) << "no run behind a refused CSV";
  WriteText(dir.File("kept.csv"), "kept");
  EXPECT_EQ(Recorder("", run + "--csv '" + dir.File("kept.csv") + "'"), 1);
  EXPECT_EQ(ReadBytes(dir.File("kept.csv")), "kept");
  EXPECT_EQ(Recorder("", run + "--csv '" + dir.File("run.rec") + "'"), 2) << "one file named twice";
  EXPECT_EQ(
      Recorder("", "--to-csv '" + dir.File("missing.rec") + "' -o '" + dir.File("m.csv") + "'"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("m.csv")));
}

}  // namespace
