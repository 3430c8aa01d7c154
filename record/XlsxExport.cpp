#include "record/XlsxExport.h"

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "plot/RunRecord.h"
#include "record/RecordInput.h"
#include "run/LiveSeries.h"

namespace DravikRecord {

using DravikPlot::RecordColumns;

namespace {

/// The units of the added quantities, from the first added one on, in the
/// units of the shipped parameters as the record's columns; empty where the
/// name says it or for a count or a ratio.
std::string WithUnit(std::string_view name, std::string_view unit) {
  std::string text(name);
  if (!unit.empty()) text.append(", ").append(unit);
  return text;
}

const char RecordSheet[] = "Запись";
const char AddedSheet[] = "Добавленные величины";
const char ChartSheet[] = "График";

/// The C library writes the library's numbers in the thread's locale: a
/// decimal comma there would make the cells unreadable. The C locale holds
/// on this thread for as long as the object lives.
class TCNumbers {
 public:
  TCNumbers() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    previous_ = uselocale(c);
  }
  ~TCNumbers() { uselocale(previous_); }
  TCNumbers(const TCNumbers&) = delete;
  TCNumbers& operator=(const TCNumbers&) = delete;

 private:
  locale_t previous_;
};

[[noreturn]] void Refused(const std::string& file, const std::string& what, lxw_error error) {
  throw DravikBase::EFileError("книга «" + file + "»: " + what + ": " + lxw_strerror(error));
}

}  // namespace

std::vector<std::string> XlsxRecordHeader() {
  std::vector<std::string> header;
  for (int c = 0; c < RecordColumns; ++c)
    header.push_back(WithUnit(DravikPlot::RecordColumnNames[c], DravikPlot::RecordColumnUnits[c]));
  return header;
}

std::vector<std::string> XlsxAddedHeader() {
  std::vector<std::string> header{"Цикл"};
  for (int q = DravikRun::LiveEnergyError; q < DravikRun::LiveQuantities; ++q) {
    const DravikRun::TAddedQuantity& added = DravikRun::AddedQuantity(q);
    header.push_back(WithUnit(added.Name, added.Unit));
  }
  return header;
}

bool XlsxCellValue(long double value, double& cell) {
  // The library writes 16 significant digits, and those of the doubles above
  // this one read back as an infinity. A value beyond it is not converted at
  // all: past the double's range that would be an overflow.
  constexpr long double largest = 1.797693134862315e308L;
  if (std::isnan(value) || std::fabs(value) > largest) return false;
  cell = static_cast<double>(value);
  return std::fabs(cell) <= static_cast<double>(largest);
}

/// The library's book and the private folder it is put together in.
struct TXlsxWriter::TBook {
  std::string Folder;
  std::string Path;  ///< the book as the library writes it, in Folder
  lxw_workbook* Book = nullptr;
  lxw_worksheet* Record = nullptr;
  lxw_worksheet* Added = nullptr;
  lxw_format* Header = nullptr;

  ~TBook() {
    if (Book != nullptr) lxw_workbook_free(Book);
    if (!Path.empty()) ::unlink(Path.c_str());
    if (!Folder.empty()) ::rmdir(Folder.c_str());
  }
};

namespace {

void WriteHeader(lxw_worksheet* sheet, lxw_format* bold, const std::vector<std::string>& names,
                 const std::string& file) {
  for (std::size_t c = 0; c < names.size(); ++c) {
    const auto column = static_cast<lxw_col_t>(c);
    if (const lxw_error error = worksheet_write_string(sheet, 0, column, names[c].c_str(), bold);
        error != LXW_NO_ERROR)
      Refused(file, "заголовок", error);
    // Wide enough for the name or for a number of 15 digits.
    const double width = std::max<double>(14, static_cast<double>(names[c].size()) * 0.6 + 2);
    worksheet_set_column(sheet, column, column, width, nullptr);
  }
  worksheet_freeze_panes(sheet, 1, 0);
}

}  // namespace

TXlsxWriter::TXlsxWriter(const std::string& fileName, bool replace, bool added)
    : file_(fileName, replace), book_(std::make_unique<TBook>()) {
  TCNumbers numbers;
  std::string pattern = (std::filesystem::temp_directory_path() / "dravik-xlsx-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int error = errno;
    throw DravikBase::EFileError("книга «" + fileName + "»: не создать временную папку «" +
                                     pattern + "»: " + std::strerror(error),
                                 error);
  }
  book_->Folder = pattern;
  book_->Path = pattern + "/book.xlsx";
  lxw_workbook_options options{};
  // Rows go to temporary files as they come, not into memory; those files
  // are made in the private folder and unlinked at once.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = book_->Folder.data();
  options.use_zip64 = LXW_TRUE;
  book_->Book = workbook_new_opt(book_->Path.c_str(), &options);
  if (book_->Book == nullptr)
    throw DravikBase::EFileError("книга «" + fileName + "»: библиотека xlsx не создала книгу");
  book_->Header = workbook_add_format(book_->Book);
  format_set_bold(book_->Header);
  format_set_text_wrap(book_->Header);
  book_->Record = workbook_add_worksheet(book_->Book, RecordSheet);
  if (added) book_->Added = workbook_add_worksheet(book_->Book, AddedSheet);
  if (book_->Record == nullptr || (added && book_->Added == nullptr))
    throw DravikBase::EFileError("книга «" + fileName + "»: библиотека xlsx не создала лист");
  WriteHeader(book_->Record, book_->Header, XlsxRecordHeader(), fileName);
  if (added) WriteHeader(book_->Added, book_->Header, XlsxAddedHeader(), fileName);
}

TXlsxWriter::~TXlsxWriter() = default;

void TXlsxWriter::Append(const TRecordRow& row) {
  if (rows_ >= MaxXlsxRows) {
    failure_ =
        "книга «" + FileName() + "»: в листе не больше " + std::to_string(MaxXlsxRows) + " строк";
    throw DravikBase::EFileError("книга «" + FileName() + "»: в листе не больше " +
                                 std::to_string(MaxXlsxRows) + " строк");
  }
  TCNumbers numbers;
  const auto sheetRow = static_cast<lxw_row_t>(rows_ + 1);
  failure_ = "книга «" + FileName() + "»: строка " + std::to_string(rows_ + 1) + " не записана";
  for (int c = 0; c < RecordColumns; ++c) {
    double cell = 0;
    if (!XlsxCellValue(row[static_cast<std::size_t>(c)], cell)) {
      ++empty_;
      continue;
    }
    if (const lxw_error error = worksheet_write_number(book_->Record, sheetRow,
                                                       static_cast<lxw_col_t>(c), cell, nullptr);
        error != LXW_NO_ERROR)
      Refused(FileName(), "строка " + std::to_string(rows_ + 1), error);
  }
  failure_.clear();
  ++rows_;
}

void TXlsxWriter::AppendAdded(std::int32_t cycle, const std::vector<long double>& latest) {
  if (book_->Added == nullptr || addedRows_ >= MaxXlsxRows) return;
  TCNumbers numbers;
  const auto sheetRow = static_cast<lxw_row_t>(addedRows_ + 1);
  worksheet_write_number(book_->Added, sheetRow, 0, cycle, nullptr);
  for (int q = DravikRun::LiveEnergyError; q < DravikRun::LiveQuantities; ++q) {
    double cell = 0;
    if (static_cast<std::size_t>(q) >= latest.size() ||
        !XlsxCellValue(latest[static_cast<std::size_t>(q)], cell)) {
      ++empty_;
      continue;
    }
    const auto column = static_cast<lxw_col_t>(q - DravikRun::LiveEnergyError + 1);
    if (const lxw_error error =
            worksheet_write_number(book_->Added, sheetRow, column, cell, nullptr);
        error != LXW_NO_ERROR)
      Refused(FileName(), "строка добавленных величин " + std::to_string(addedRows_ + 1), error);
  }
  ++addedRows_;
}

DravikBase::TCommitted TXlsxWriter::Commit() {
  {
    TCNumbers numbers;
    // The heating curve: the temperature against the energy the walls
    // supplied, over every row of the record.
    lxw_chart* chart = workbook_add_chart(book_->Book, LXW_CHART_SCATTER);
    lxw_chartsheet* sheet = workbook_add_chartsheet(book_->Book, ChartSheet);
    if (chart == nullptr || sheet == nullptr)
      throw DravikBase::EFileError("книга «" + FileName() + "»: библиотека xlsx не создала график");
    if (rows_ > 0) {
      lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
      const auto last = static_cast<lxw_row_t>(rows_);
      chart_series_set_categories(series, RecordSheet, 1, DravikPlot::ColumnSuppliedEnergy, last,
                                  DravikPlot::ColumnSuppliedEnergy);
      chart_series_set_values(series, RecordSheet, 1, DravikPlot::ColumnTemperature, last,
                              DravikPlot::ColumnTemperature);
      chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
      chart_series_set_marker_size(series, 3);
    }
    const std::vector<std::string> header = XlsxRecordHeader();
    chart_title_set_name(chart, "Температура от подведенной энергии");
    chart_axis_set_name(chart->x_axis,
                        header[static_cast<std::size_t>(DravikPlot::ColumnSuppliedEnergy)].c_str());
    chart_axis_set_name(chart->y_axis,
                        header[static_cast<std::size_t>(DravikPlot::ColumnTemperature)].c_str());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    if (const lxw_error error = chartsheet_set_chart(sheet, chart); error != LXW_NO_ERROR)
      Refused(FileName(), "график", error);

    const lxw_error error = workbook_close(book_->Book);
    book_->Book = nullptr;  // closed and freed, whether it succeeded or not
    if (error != LXW_NO_ERROR) Refused(FileName(), "не собрать", error);
  }

  // The book's bytes into the file that takes the name; whole or not at all.
  std::FILE* in = std::fopen(book_->Path.c_str(), "rb");
  if (in == nullptr) {
    const int error = errno;
    throw DravikBase::EFileError(
        "книга «" + FileName() + "»: не прочитать собранную книгу: " + std::strerror(error), error);
  }
  std::string chunk(1 << 20, '\0');
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
    if (got > 0) file_.Append(std::string_view(chunk.data(), got));
    if (got < chunk.size()) break;
  }
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  if (readFailed) {
    throw DravikBase::EFileError("книга «" + FileName() + "»: не прочитать собранную книгу");
  }
  // A failed write leaves a book cut short: it is refused here and never
  // named.
  file_.Finish();
  return file_.Commit();
}

TXlsxResult WriteXlsxFile(const std::string& recordFile, const std::string& xlsxFile,
                          bool replace) {
  DravikBase::CheckDistinct({{"--output", xlsxFile}}, {{"--to-xlsx", recordFile}});
  TRecordInput in(recordFile);
  if (in.Rows() > MaxXlsxRows) {
    throw DravikBase::EFileRefused("в «" + recordFile + "» строк " + std::to_string(in.Rows()) +
                                   ", а в листе книги xlsx их помещается не больше " +
                                   std::to_string(MaxXlsxRows));
  }
  TXlsxWriter out(xlsxFile, replace);
  TRecordRow row;
  while (in.Next(row)) out.Append(row);
  const std::int64_t empty = out.EmptyCells();
  return {out.Commit(), out.Rows(), empty};
}

}  // namespace DravikRecord
