// Internal to the model: the force pass's row loop written for the x87
// unit, beside the portable loop of ForcePasses.cpp, which it matches bit
// for bit.
//
// The portable loop of a row is bound by 80-bit memory traffic: an 80-bit
// load or store is several times dearer than a double one, and the compiler
// reloads the six law constants and the row molecule's position every pair
// and takes the row's force sums through memory. This loop keeps the row's
// sums on the register stack for the whole row and read the positions and
// the law constants as pairs of doubles (hi, lo) whose sum is the 80-bit
// value exactly (see SplitExactly), so that every operation of the law sees
// the same operands as in the portable loop and rounds the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DravikCore {

/// What the x87 row loop reads besides the arrays, at fixed offsets (the
/// assembly addresses the fields by them).
struct alignas(16) TX87Row {
  /// R06, Attract, Repel, R012, MinusU0, U0 of the pair law, each as hi, lo.
  double Law[12];
  /// The row molecule's position: x hi, x lo, y hi, y lo.
  double Row[4];
  /// A double no less than Least: a pair distance below it may be a new
  /// least, and only then is the exact 80-bit comparison made.
  double Bound;
  long double Least;
};
static_assert(offsetof(TX87Row, Law) == 0 && offsetof(TX87Row, Row) == 96 &&
              offsetof(TX87Row, Bound) == 128 && offsetof(TX87Row, Least) == 144);

/// Splits v into doubles with hi + lo == v exactly (the sum of the two,
/// taken in 80 bits, gives back v's bits, the sign of a zero included);
/// false when no such split exists (a value beyond the double range, too
/// small for lo to hold its low bits, or not finite). Leaves the
/// floating-point flags as they were.
///
/// Why the sum is exact: hi is v rounded to 53 bits, so v - hi is a
/// multiple of v's last 64-bit place no larger than half of hi's last
/// place: at most 11 significant bits, which a double holds exactly while
/// that place is not below the smallest double (the check below verifies
/// it). hi + lo is then v itself, a value of the 80-bit format, so the
/// x87 addition that forms it does not round.
bool SplitExactly(long double v, double& hi, double& lo);

/// SplitExactly for the positions x[k], y[k] of the molecules k = 1..n,
/// into split[4k .. 4k + 3] as (x hi, x lo, y hi, y lo); false when one of
/// them has no exact split. The flags are saved once for the whole loop.
bool SplitPositions(const long double* x, const long double* y, std::int32_t n, double* split);

/// The smallest double no less than v (+inf above the double range); leaves
/// the floating-point flags as they were.
double DoubleBoundAbove(long double v);

/// The pairs (k, j) for j in [from, to), k < from < to, of row k: their
/// contributions continue k's sums fx[k], fy[k] and are taken from fx[j],
/// fy[j]; each pair's potential is stored at u[j]; each distance below
/// row.Least replaces it. split holds each molecule's (x hi, x lo, y hi,
/// y lo); row.Row is set to k's. Needs finite positions below 2^1000 in
/// magnitude, and a Least that is no NaN.
void X87BlockRow(TX87Row& row, const double* split, long double* fx, long double* fy,
                 long double* u, std::int32_t k, std::int32_t from, std::int32_t to);

}  // namespace DravikCore
