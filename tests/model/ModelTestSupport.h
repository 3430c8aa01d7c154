// Shared set-up for the model tests: a clean model and the parameters the
// window shows when it opens.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "DravikCore.h"

namespace DravikTest {

/// The window's opening values, in the model's units.
inline void SetWindowDefaults() {
  using namespace DravikCore;
  ConstL = 3e-6L;
  ConstR0 = 4e-8L;
  ConstQ = 1e-7L;
  ConstU0 = 2.7613e-14L;
  ConstM = 2.1587e-22L;
  ConstK = 1.3806e-16L;
  ConstC = 1.125L;
  ConstN = 1000;
  SquareCount = 30;
  StartStepKindParam = 1;
  StartDeltaTime = 1e-13L;
  StartFullEk = 0.2L;
  StartDeltaEk = 0;
  StartMaxEl = 0;
  StartFormKind = 1;
  StartStepKind = 0;
}

/// A model in its program-start state before every test.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override { DravikCore::ResetModel(); }
  void TearDown() override { DravikCore::ResetModel(); }

  /// n molecules at the given positions, at rest, no forces; record 0 empty.
  static void PlaceMolecules(std::initializer_list<std::pair<long double, long double>> points) {
    using namespace DravikCore;
    Atoms.assign(points.size() + 1, TAtomRec{});
    std::int32_t k = 0;
    for (const auto& [x, y] : points) {
      ++k;
      Atoms[k].X = x;
      Atoms[k].Y = y;
    }
    ConstN = k;
  }
};

/// Bitwise equality of two 80-bit reals (the 10 significant bytes).
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace DravikTest
