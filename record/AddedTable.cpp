#include "record/AddedTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/DravikCore.h"

namespace DravikRecord {

using namespace DravikRun;

namespace {

/// The quantities of the table: those a run-record row has no column for.
constexpr int FirstAdded = LiveEnergyError;

std::string Number(long double value) {
  if (std::isnan(value)) return "nan";
  char text[64];
  std::snprintf(text, sizeof text, "%.17Lg", value);
  // The C library writes the locale's separator; a table for other programs
  // takes a point.
  for (char* c = text; *c != 0; ++c)
    if (*c == ',') *c = '.';
  return text;
}

}  // namespace

TRecordOption TableOption(std::vector<std::string> help) {
  return FileOption("table", 0, "ФАЙЛ", std::move(help), &TRecordOptions::Table);
}

std::string AddedTableHeader() {
  std::string line = "cycle";
  for (int q = FirstAdded; q < LiveQuantities; ++q) {
    line += '\t';
    line += LiveQuantityKey(q);
  }
  return line + "\n";
}

std::string AddedTableLine(std::int32_t cycle, const TLiveSeries& live) {
  std::string line = std::to_string(cycle);
  for (int q = FirstAdded; q < LiveQuantities; ++q) {
    line += '\t';
    line += Number(live.Latest()[q]);
  }
  return line + "\n";
}

TAddedTable::TAddedTable(const std::string& fileName, bool replace)
    : live_(2, 4000), file_(fileName, replace) {
  file_.Append(AddedTableHeader());
  // Measured at the rows only, not every few cycles; the series themselves
  // are not kept beyond a pair of samples.
  live_.SetMeasuring(false);
}

void TAddedTable::AddRow() {
  live_.Measure();
  file_.Append(AddedTableLine(DravikCore::CurrentCycles, live_));
}

}  // namespace DravikRecord
