// Run records as spreadsheet books, read back by readers that are not the
// writer (openpyxl and gnumeric's ssconvert): every cell the record's value
// rounded to double, the Russian header with units, the chart of the heating
// curve; and the CSV's field separators as gnumeric reads them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "plot/RunRecord.h"
#include "record/XlsxExport.h"
#include "tests/record/RecordTestSupport.h"

namespace {

using DravikRecordTest::ReadBytes;
using DravikRecordTest::ReadColumns;
using DravikRecordTest::TTempDir;
using DravikRecordTest::WriteText;

/// The header a teacher reads: each quantity with its unit.
const std::vector<std::string> RecordHeader = {
    "Время, с",          "Ср. скорость, см/с",  "Кв. скорость, см/с", "Давление, дин/см",
    "Дисперсия, см²/с²", "Температура, К",      "Частота, 1/(с·см)",  "Кол-во жидкости",
    "Кол-во газа",       "T жидкости, К",       "T газа, К",          "Полная E, U0",
    "Подведенная E, U0", "Потенциальная E, U0", "Кинетическая E, U0"};

/// Standard output of a shell command, and its exit status.
std::string Output(const std::string& command, int& status) {
  std::string text;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int Recorder(const std::string& environment, const std::string& arguments) {
  const std::string command =
      environment + " " + Quoted(DRAVIK_RECORD_EXE) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

/// A cell of a sheet: sheet (its name, or its place from 0 for ssconvert),
/// row and column from 1.
using TCell = std::tuple<std::string, int, int>;

/// The cells openpyxl reads, and the `chart` and `sheets` lines.
std::map<TCell, std::string> OpenpyxlCells(const std::string& book,
                                           std::vector<std::string>& other) {
  int status = -1;
  const std::string text =
      Output("/usr/bin/python3 " + Quoted(DRAVIK_READ_XLSX) + " " + Quoted(book) + " 2>&1", status);
  EXPECT_EQ(status, 0) << text;
  std::map<TCell, std::string> cells;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Split(line, '\t');
    if (fields.size() == 4 && fields[0] != "chart" && fields[0] != "sheets") {
      cells[{fields[0], std::stoi(fields[1]), std::stoi(fields[2])}] = fields[3];
    } else {
      other.push_back(line);
    }
  }
  return cells;
}

/// The fields of a CSV line as gnumeric writes it (quotes around a field
/// that needs them, doubled inside).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

/// The cells of every sheet as ssconvert reads the book and writes each
/// sheet as CSV in the C locale; sheets by their place, from 0.
std::map<TCell, std::string> SsconvertCells(const std::string& book, const TTempDir& dir) {
  int status = -1;
  const std::string pattern = dir.File("sheet.%n.csv");
  const std::string log = Output(
      "env LC_ALL=C.UTF-8 ssconvert -S " + Quoted(book) + " " + Quoted(pattern) + " 2>&1", status);
  EXPECT_EQ(status, 0) << log;
  std::map<TCell, std::string> cells;
  for (int sheet = 0; std::filesystem::exists(dir.File("sheet." + std::to_string(sheet) + ".csv"));
       ++sheet) {
    std::istringstream lines(ReadBytes(dir.File("sheet." + std::to_string(sheet) + ".csv")));
    int row = 0;
    for (std::string line; std::getline(lines, line);) {
      ++row;
      const std::vector<std::string> fields = CsvFields(line);
      for (std::size_t c = 0; c < fields.size(); ++c)
        cells[{std::to_string(sheet), row, static_cast<int>(c) + 1}] = fields[c];
    }
  }
  return cells;
}

/// What a cell should hold for a record's value: the value rounded to
/// double (by the hardware's conversion) and written with the 16 significant
/// digits Debian's libxlsxwriter writes; none where either has no number
/// (16 digits of the largest doubles read as infinity).
std::optional<double> CellOf(long double value) {
  const double rounded = static_cast<double>(value);
  if (!std::isfinite(rounded)) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%.16G", rounded);
  const double read = std::strtod(text, nullptr);
  if (!std::isfinite(read)) return std::nullopt;
  return read;
}

/// A number as a reader wrote it, rounded to double; none for an empty cell.
std::optional<double> ReadNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  EXPECT_EQ(end, text.c_str() + text.size()) << "no number: " << text;
  return static_cast<double>(value);
}

/// Checks the record's sheet as one reader read it against the record.
void ExpectRecordSheet(const std::map<TCell, std::string>& cells, const std::string& sheet,
                       const std::string& record) {
  std::int32_t rows = 0;
  const auto columns = ReadColumns(record, rows);
  for (int c = 0; c < DravikPlot::RecordColumns; ++c) {
    const auto header = cells.find({sheet, 1, c + 1});
    ASSERT_NE(header, cells.end());
    EXPECT_EQ(header->second, RecordHeader[static_cast<std::size_t>(c)]);
  }
  for (std::int32_t r = 0; r < rows; ++r) {
    for (int c = 0; c < DravikPlot::RecordColumns; ++c) {
      const auto cell = cells.find({sheet, r + 2, c + 1});
      const std::string text = cell == cells.end() ? std::string() : cell->second;
      const long double value = columns[c][r + 1];
      const std::optional<double> expected = CellOf(value);
      const std::optional<double> read = ReadNumber(text);
      ASSERT_EQ(read.has_value(), expected.has_value())
          << "row " << r << " column " << c << ": " << text << " for " << value;
      if (!expected) continue;
      EXPECT_EQ(*read, *expected) << "row " << r << " column " << c << ": " << text;
      // Within half a unit of the 16th digit, and the reader's rounding, of
      // the double nearest the record's value (a zero's sign is not kept).
      const double nearest = static_cast<double>(value);
      if (nearest == 0) continue;
      const double digit = std::pow(10.0, std::floor(std::log10(std::fabs(nearest))) - 15);
      EXPECT_LE(std::fabs(*read - nearest),
                digit / 2 + (std::nextafter(std::fabs(nearest), 2 * std::fabs(nearest)) -
                             std::fabs(nearest)))
          << "row " << r << " column " << c;
    }
  }
  // Nothing below the rows.
  EXPECT_EQ(cells.count({sheet, rows + 2, 1}), 0u);
}

// A record of values no run writes but a file may hold: huge and tiny ones,
// infinities, a NaN, the edge of the double's range; both readers find each
// value rounded to double, an empty cell where a double has no number, and
// the Russian header with units.
TEST(XlsxExport, ReadersFindEveryValueRoundedToDouble) {
  constexpr long double inf = std::numeric_limits<long double>::infinity();
  constexpr long double most = std::numeric_limits<double>::max();
  const long double values[] = {
      0.0L,                          // the time column, set per row below
      1.9999999999999999998e-12L,    // a teacher's 2e-12
      7153.0398799890629626L,        //
      1.0L / 3,                      // 17 digits in a double
      1e-4000L,                      // below every double: 0
      4.9406564584124654e-324L,      // the least denormal double
      most,                          //
      1.797693134862315e308L,        // the largest that 16 digits hold
      most + std::ldexp(1.0L, 969),  // the largest double: 16 digits overflow
      1e4000L,                       // beyond the double's range: empty
      inf,                           //
      std::numeric_limits<long double>::quiet_NaN(),
      -0.0L,           //
      6.02214076e23L,  //
      0.1L};
  static_assert(std::size(values) == DravikPlot::RecordColumns);
  std::string record;
  for (int row = 0; row < 2; ++row) {
    for (std::size_t c = 0; c < std::size(values); ++c) {
      const long double v = c == 0 ? row * 1e-13L : (row == 0 ? values[c] : -values[c]);
      const auto bytes = DravikPlot::EncodeExtended(v);
      record.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  TTempDir dir;
  WriteText(dir.File("odd.rec"), record);
  // Converted by the command a user runs, in a locale with a decimal comma:
  // the book's numbers do not follow it.
  ASSERT_EQ(
      Recorder("env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8",
               "--to-xlsx " + Quoted(dir.File("odd.rec")) + " -o " + Quoted(dir.File("odd.xlsx"))),
      0);

  std::vector<std::string> other;
  const auto openpyxl = OpenpyxlCells(dir.File("odd.xlsx"), other);
  ExpectRecordSheet(openpyxl, "Запись", dir.File("odd.rec"));
  EXPECT_NE(std::find(other.begin(), other.end(), "sheets\tЗапись\tГрафик"), other.end());
  // The heating curve: the temperature (F) against the supplied energy (M)
  // over both rows.
  EXPECT_NE(std::find(other.begin(), other.end(),
                      "chart\tscatter\t'Запись'!$M$2:$M$3\t'Запись'!$F$2:$F$3"),
            other.end())
      << ::testing::PrintToString(other);

  ExpectRecordSheet(SsconvertCells(dir.File("odd.xlsx"), dir), "0", dir.File("odd.rec"));
}

// A recorded run with its book and its table of added quantities: the
// record's sheet is the record, the added sheet holds a row per recorded row
// with the cycle and the table's values.
TEST(XlsxExport, ARecordedRunWithItsAddedQuantities) {
  TTempDir dir;
  ASSERT_EQ(
      Recorder("", "-o " + Quoted(dir.File("run.rec")) +
                       " --molecules 40 --shape rectangle --size 6e-7 --start-ek 5 "
                       "--delta-ek 0.05 --max-el 1 --cycles 120 --every 3 --seed 7 "
                       "--table " +
                       Quoted(dir.File("run.tsv")) + " --xlsx " + Quoted(dir.File("run.xlsx"))),
      0);
  std::vector<std::string> other;
  const auto cells = OpenpyxlCells(dir.File("run.xlsx"), other);
  ExpectRecordSheet(cells, "Запись", dir.File("run.rec"));

  const std::string added = "Добавленные величины";
  const std::vector<std::string> header = {"Цикл",
                                           "Погрешность к <Ek>, %",
                                           "Давление за окно, дин/см",
                                           "Высота крышки, см",
                                           "Площадь, см²",
                                           "Плотность, 1/см²",
                                           "Наибольший кластер",
                                           "В кластерах",
                                           "Вне кластеров",
                                           "T в кластерах, К",
                                           "T вне кластеров, К",
                                           "Расстояние КС",
                                           "Дисперсия скоростей / (kT/m)"};
  for (std::size_t c = 0; c < header.size(); ++c)
    EXPECT_EQ(cells.at({added, 1, static_cast<int>(c) + 1}), header[c]);
  std::istringstream table(ReadBytes(dir.File("run.tsv")));
  std::string line;
  std::getline(table, line);  // the table's own header
  int rows = 0;
  for (; std::getline(table, line); ++rows) {
    const std::vector<std::string> fields = Split(line, '\t');
    ASSERT_EQ(fields.size(), header.size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
      const std::string& cell = cells.at({added, rows + 2, static_cast<int>(c) + 1});
      const long double value = std::strtold(fields[c].c_str(), nullptr);
      if (std::isnan(value)) {
        EXPECT_EQ(cell, "") << "row " << rows << " column " << c;
        continue;
      }
      // The table has 17 digits of the value, the book 16 of its double.
      EXPECT_NEAR(*ReadNumber(cell), static_cast<double>(value),
                  1e-15 * std::fabs(static_cast<double>(value)))
          << "row " << rows << " column " << c;
    }
    EXPECT_EQ(cells.at({added, rows + 2, 1}), std::to_string(3 * (rows + 1)) + ".0");
  }
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(cells.count({added, rows + 2, 1}), 0u);
}

// What the command refuses before anything is written, and a book that
// cannot be put together: each leaves no file.
TEST(XlsxExport, RefusalsAndFailuresLeaveNoBook) {
  TTempDir dir;
  ASSERT_EQ(Recorder("", "-o " + Quoted(dir.File("run.rec")) + " --cycles 3 --seed 1"), 0);
  // No time at all: every value a NaN.
  WriteText(dir.File("picture.png"), std::string(300, '\xff'));
  const std::string book = Quoted(dir.File("book.xlsx"));
  const std::string rec = Quoted(dir.File("run.rec"));
  const struct {
    const char* name;
    std::string environment;
    std::string arguments;
    int status;
  } cases[] = {
      {"not a record", "", "--to-xlsx " + Quoted(dir.File("picture.png")) + " -o " + book, 2},
      {"its own input", "", "--to-xlsx " + rec + " -o " + rec + " -f", 2},
      {"a run's option", "", "--to-xlsx " + rec + " -o " + book + " --cycles 5", 2},
      {"both conversions", "", "--to-xlsx " + rec + " --to-csv " + rec + " -o " + book, 2},
      {"more rows than a sheet", "",
       "-o " + Quoted(dir.File("long.rec")) + " --cycles 2000000 --xlsx " + book, 2},
      {"the record's own name", "", "-o " + rec + " -f --cycles 3 --xlsx " + rec, 2},
      {"a folder", "",
       "-o " + Quoted(dir.File("r2.rec")) + " --cycles 3 --xlsx " + Quoted(dir.File("")), 2},
      {"no private folder", "TMPDIR=" + dir.File("missing"), "--to-xlsx " + rec + " -o " + book, 1},
      {"no private folder in a run", "TMPDIR=" + dir.File("missing"),
       "-o " + Quoted(dir.File("r3.rec")) + " --cycles 3 --xlsx " + book, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Recorder("env " + c.environment, c.arguments), c.status);
    EXPECT_FALSE(std::filesystem::exists(dir.File("book.xlsx")));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("long.rec")));
  EXPECT_EQ(ReadBytes(dir.File("picture.png")), std::string(300, '\xff'));
}

/// A Russian locale for gnumeric, made once from the `locales` package's
/// sources in a folder of its own (LOCPATH), whatever the machine has
/// installed.
const std::string& RussianLocalePath() {
  static TTempDir dir;
  static const std::string path = [] {
    const std::string made = dir.File("ru_RU.UTF-8");
    const int status =
        std::system(("localedef -i ru_RU -f UTF-8 " + Quoted(made) + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(made))
        << "localedef could not make ru_RU.UTF-8 (package locales)";
    return dir.File("");
  }();
  return path;
}

/// The numbers gnumeric reads from a file in a locale: its cells in its own
/// XML, where numbers are written with a point whatever the locale.
std::map<std::pair<int, int>, long double> GnumericNumbers(const std::string& file,
                                                           const std::string& locale,
                                                           const TTempDir& dir, int& texts) {
  const std::string out = dir.File("read.gnumeric");
  std::filesystem::remove(out);
  int status = -1;
  const std::string environment =
      locale == "ru_RU.UTF-8" ? "env LOCPATH=" + Quoted(RussianLocalePath()) + " LC_ALL=" + locale
                              : "env LC_ALL=" + locale;
  Output(environment + " ssconvert -T Gnumeric_XmlIO:sax " + Quoted(file) + " " + Quoted(out) +
             " >/dev/null 2>&1",
         status);
  EXPECT_EQ(status, 0);
  const std::string xml = Output("zcat " + Quoted(out), status);
  std::map<std::pair<int, int>, long double> numbers;
  texts = 0;
  for (std::size_t at = xml.find("<gnm:Cell "); at != std::string::npos;
       at = xml.find("<gnm:Cell ", at + 1)) {
    const std::size_t close = xml.find('>', at);
    const std::string tag = xml.substr(at, close - at);
    const auto attribute = [&tag](const std::string& name) {
      const std::size_t from = tag.find(name + "=\"") + name.size() + 2;
      return tag.substr(from, tag.find('"', from) - from);
    };
    if (attribute("ValueType") != "40") {
      ++texts;
      continue;
    }
    const std::string value = xml.substr(close + 1, xml.find('<', close) - close - 1);
    numbers[{std::stoi(attribute("Row")), std::stoi(attribute("Col"))}] =
        std::strtold(value.c_str(), nullptr);
  }
  return numbers;
}

// Each field separator of the CSV, in a locale with a decimal comma and in
// one with a point: the fields split where they should, every value keeps
// its exact digits, and gnumeric, given the file under the name the README
// tells, reads every value as the number it is.
TEST(CsvSeparator, EachChoiceReadsAsNumbersWhereTheReadmeSays) {
  TTempDir dir;
  ASSERT_EQ(Recorder("", "-o " + Quoted(dir.File("run.rec")) +
                             " --molecules 40 --shape rectangle --size 6e-7 --start-ek 5 "
                             "--delta-ek 0.05 --max-el 1 --cycles 30 --seed 7"),
            0);
  std::int32_t rows = 0;
  const auto columns = ReadColumns(dir.File("run.rec"), rows);
  const struct {
    const char* name;
    const char* locale;
    const char* option;
    char field;
    char decimal;
    const char* suffix;                 ///< the name gnumeric is given the file under
    std::vector<const char*> gnumeric;  ///< the locales gnumeric reads it right in
  } cases[] = {
      {"comma locale, default", "ru_RU.UTF-8", "", ';', ',', "txt", {"ru_RU.UTF-8"}},
      {"comma locale, tab",
       "ru_RU.UTF-8",
       "--csv-separator tab",
       '\t',
       ',',
       "tsv",
       {"ru_RU.UTF-8"}},
      {"comma locale, comma",
       "ru_RU.UTF-8",
       "--csv-separator ,",
       ',',
       '.',
       "csv",
       {"ru_RU.UTF-8", "C.UTF-8"}},
      {"point locale, default", "C.UTF-8", "", ',', '.', "csv", {"ru_RU.UTF-8", "C.UTF-8"}},
      {"point locale, semicolon", "C.UTF-8", "--csv-separator ';'", ';', '.', "txt", {"C.UTF-8"}},
      {"point locale, tab", "C.UTF-8", "--csv-separator tab", '\t', '.', "tsv", {"C.UTF-8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string csv = dir.File(std::string("run.") + c.suffix);
    ASSERT_EQ(Recorder(std::string("env -u LC_ALL -u LC_NUMERIC LANG=") + c.locale,
                       "--to-csv " + Quoted(dir.File("run.rec")) + " -o " + Quoted(csv) + " -f " +
                           c.option),
              0);
    std::istringstream lines(ReadBytes(csv));
    std::string line;
    std::getline(lines, line);
    line.pop_back();  // CR
    const std::vector<std::string> header = Split(line, c.field);
    ASSERT_EQ(header.size(), static_cast<std::size_t>(DravikPlot::RecordColumns)) << line;
    EXPECT_EQ(header[5], "Температура");
    for (std::int32_t r = 0; r < rows; ++r) {
      std::getline(lines, line);
      line.pop_back();
      const std::vector<std::string> fields = Split(line, c.field);
      ASSERT_EQ(fields.size(), static_cast<std::size_t>(DravikPlot::RecordColumns)) << line;
      for (int col = 0; col < DravikPlot::RecordColumns; ++col) {
        std::string text = fields[col];
        EXPECT_EQ(text.find(c.decimal == ',' ? '.' : ','), std::string::npos) << text;
        for (char& ch : text)
          if (ch == c.decimal) ch = '.';
        EXPECT_EQ(std::strtold(text.c_str(), nullptr), columns[col][r + 1]) << fields[col];
      }
    }
    for (const char* locale : c.gnumeric) {
      SCOPED_TRACE(locale);
      int texts = 0;
      const auto numbers = GnumericNumbers(csv, locale, dir, texts);
      EXPECT_EQ(texts, DravikPlot::RecordColumns) << "only the header is text";
      ASSERT_EQ(numbers.size(), static_cast<std::size_t>(rows * DravikPlot::RecordColumns));
      for (const auto& [at, value] : numbers) {
        const long double expected = columns[at.second][at.first];
        EXPECT_NEAR(static_cast<double>(value), static_cast<double>(expected),
                    1e-15 * std::fabs(static_cast<double>(expected)))
            << "row " << at.first << " column " << at.second;
      }
    }
  }
  // What users met: the default CSV of a comma locale under a .csv name,
  // which gnumeric splits at the decimal commas.
  ASSERT_EQ(
      Recorder("env -u LC_ALL -u LC_NUMERIC LANG=ru_RU.UTF-8",
               "--to-csv " + Quoted(dir.File("run.rec")) + " -o " + Quoted(dir.File("users.csv"))),
      0);
  int texts = 0;
  GnumericNumbers(dir.File("users.csv"), "ru_RU.UTF-8", dir, texts);
  EXPECT_GT(texts, rows) << "gnumeric reads a .csv only with ',' between the fields";

  // A choice that is none, or with nothing to act on.
  EXPECT_EQ(Recorder("", "--to-csv " + Quoted(dir.File("run.rec")) + " -o " +
                             Quoted(dir.File("x.csv")) + " --csv-separator '|'"),
            2);
  EXPECT_EQ(Recorder("", "-o " + Quoted(dir.File("y.rec")) + " --cycles 2 --csv-separator tab"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("y.rec")));
}

}  // namespace
