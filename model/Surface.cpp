// Surface measurement: the liquid's molecules mark the cells of a square
// grid of step ConstQ, and every marked cell not surrounded on all four
// sides adds a boundary piece.
#include <cmath>
#include <numbers>

#include "model/DravikCore.h"

using DravikBase::CheckFloatFlags;
using DravikBase::ClearFloatFlags;

namespace DravikCore {

namespace {

// Grid index of a coordinate: trunc(v / ConstQ) + 1, or -1 when that lies
// outside the grid's 0 .. SquareCount + 1 (a molecule left outside the
// vessel by an interrupted wall pass); such molecules mark nothing.
std::int64_t CellIndex(long double v, long double q, std::int64_t last) {
  const long double t = std::trunc(v / q) + 1;
  if (!(t >= 0 && t <= static_cast<long double>(last))) return -1;
  return static_cast<std::int64_t>(t);
}

}  // namespace

void MeasureSurface() {
  ClearFloatFlags();
  const std::int32_t n = ConstN;
  const long double q = ConstQ;
  const std::int64_t count = SquareCount;
  const std::int64_t last = count + 1;
  CurrentLength = 0;
  Square.Clear();

  if (Square.Side() == last + 1) {
    for (std::int32_t k = 1; k <= n; ++k) {
      const TAtomRec& a = Atoms[k];
      if (IsGas(a)) continue;
      const std::int64_t i = CellIndex(a.X, q, last);
      const std::int64_t j = CellIndex(a.Y, q, last);
      if (i >= 0 && j >= 0) Square[i][j] = 1;
    }

    const long double piQ = std::numbers::pi_v<long double> * q;
    long double length = 0;
    for (std::int64_t i = 1; i <= count; ++i) {
      const std::uint8_t* left = Square[i - 1];
      const std::uint8_t* column = Square[i];
      const std::uint8_t* right = Square[i + 1];
      for (std::int64_t j = 1; j <= count; ++j) {
        if (!column[j]) continue;
        int cells = 1 + right[j] + column[j + 1] + left[j] + column[j - 1];
        if (cells == 5) continue;  // inside the area
        cells += right[j + 1] + right[j - 1] + left[j + 1] + left[j - 1];
        if (cells == 6) {
          length += q;
        } else {
          length += piQ / (2 * std::abs(cells - 6));
        }
      }
    }
    CurrentLength = length;
  }

  LengthWindowSum += CurrentLength;
  if (CurrentCycles % WindowCycles == 0) {
    LengthWindowTotal = LengthWindowSum;
    LengthWindowSum = 0;
  }
  CheckFloatFlags();
}

}  // namespace DravikCore
