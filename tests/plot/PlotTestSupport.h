// Shared by the plotting tests: a temporary folder and run-record files
// written with the encoder under test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "plot/RunRecord.h"
#include "tests/support/SameBits.h"
#include "tests/support/TempDir.h"

namespace DravikPlotTest {

using DravikTestSupport::TTempDir;

inline void AppendValue(std::vector<std::uint8_t>& bytes, long double v) {
  const auto b = DravikPlot::EncodeExtended(v);
  bytes.insert(bytes.end(), b.begin(), b.end());
}

/// The bytes of `rows` rows whose value in column c of row r is value(r, c).
inline std::vector<std::uint8_t> RecordBytes(int rows,
                                             const std::function<long double(int, int)>& value) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(rows) * DravikPlot::RowBytes);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < DravikPlot::RecordColumns; ++c) AppendValue(bytes, value(r, c));
  return bytes;
}

inline void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

/// The value at value index `index` of a file's bytes, decoded on its own.
inline long double ValueAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::array<std::uint8_t, DravikPlot::ValueBytes> b{};
  for (int i = 0; i < DravikPlot::ValueBytes; ++i) b[i] = bytes[index * DravikPlot::ValueBytes + i];
  return DravikPlot::DecodeExtended(b);
}

using DravikTestSupport::SameBits;

}  // namespace DravikPlotTest
