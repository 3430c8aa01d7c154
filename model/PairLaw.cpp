// The single-pair functions of the 6-12 law and the integer power they use.
#include "model/PairLaw.h"

namespace DravikCore {

long double RaiseToPower(long double x, std::int32_t n) {
  long double result = 1.0L;
  // |n| as unsigned, so that n = -2^31 does not overflow.
  std::uint32_t e = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  if (e == 0) return 1.0L;
  long double p = x;
  for (;;) {
    const bool bit = (e & 1u) != 0;
    e >>= 1;
    if (bit) {
      result = result * p;
      if (e == 0) break;
    }
    p = p * p;
  }
  if (n < 0) result = 1.0L / result;
  return result;
}

long double PairPotential(long double r) {
  const long double a = RaiseToPower(ConstR0, 6) / RaiseToPower(r, 6);
  const long double b = RaiseToPower(ConstR0, 12) / RaiseToPower(r, 12);
  return (a - b) * (-ConstU0);
}

long double PairForce(long double r) {
  const long double a = (RaiseToPower(ConstR0, 6) * (-6.0L)) / RaiseToPower(r, 7);
  const long double b = (RaiseToPower(ConstR0, 12) * 12.0L) / RaiseToPower(r, 13);
  return (a + b) * ConstU0;
}

}  // namespace DravikCore
