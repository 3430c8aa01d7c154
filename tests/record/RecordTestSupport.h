// Shared by the recorder tests: a temporary folder, a small fast recording,
// and reading a file back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/DravikCore.h"
#include "plot/RunRecord.h"
#include "record/RecordOptions.h"
#include "tests/support/TempDir.h"

namespace DravikRecordTest {

using DravikTestSupport::TTempDir;

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

/// A hot rectangle of 40 molecules asked for (the shape holds 32) in a
/// small heated vessel: wall hits and supplied energy from the first tens of
/// cycles, the first gas after a hundred, a few milliseconds per hundred
/// cycles.
inline DravikRecord::TRecordOptions SmallRun(const std::string& output,
                                             std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {
      "-o",       output, "--molecules", "40",  "--shape",    "rectangle",
      "--size",   "6e-7", "--start-ek",  "5",   "--delta-ek", "0.05",
      "--max-el", "1",    "--cycles",    "120", "--seed",     "7"};
  args.insert(args.end(), extra.begin(), extra.end());
  return DravikRecord::ParseOptions(args, '.');
}

/// Every whole row of a run-record file, read through the plotting tab's
/// reader: columns[c][r + 1] is row r of column c.
inline std::vector<std::vector<long double>> ReadColumns(const std::string& name,
                                                         std::int32_t& rows) {
  DravikPlot::TRecordFile file;
  file.Open(name);
  rows = file.RowCount();
  std::vector<std::vector<long double>> columns(DravikPlot::RecordColumns);
  for (int c = 0; c < DravikPlot::RecordColumns; ++c) file.ReadRecordColumn(c, rows, columns[c]);
  file.Close();
  return columns;
}

}  // namespace DravikRecordTest
