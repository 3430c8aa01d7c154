// Shared set-up for the model tests: a clean model and the parameters the
// window shows when it opens.
#pragma once

#include <gtest/gtest.h>

#include "model/DravikCore.h"
#include "reference/WindowDefaults.h"
#include "tests/support/ModelTest.h"
#include "tests/support/SameBits.h"

namespace DravikTest {

/// A model in its program-start state before every test.
class ModelTest : public DravikTestSupport::TModelTest {
 protected:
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

using DravikTestSupport::SameBits;

}  // namespace DravikTest
