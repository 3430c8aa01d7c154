/*
 * Turns the sticky floating-point status flags into exceptions. The rounding functions reject a
 * bad value through RaiseInvalidOperation, which goes on to CheckFloatFlags, so a fault recorded
 * earlier and not yet cleared decides which exception is thrown.
 */
#include "base/FloatErrors.h"

#include <cfenv>
#include <cmath>

namespace DravikBase {

namespace {
constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

const char* FloatFaultMessage(TFloatFault fault) {
  switch (fault) {
    case TFloatFault::Invalid:
      return "Invalid floating point operation";
    case TFloatFault::DivideByZero:
      return "Floating point division by zero";
    case TFloatFault::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

EFloatError::EFloatError(TFloatFault fault)
    : std::runtime_error(FloatFaultMessage(fault)), fault_(fault) {}

EOutOfMemory::EOutOfMemory() : std::runtime_error("Out of memory") {}

void ClearFloatFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

void CheckFloatFlags() {
  const int raised = std::fetestexcept(kErrorFlags);
  if (raised == 0) return;
  // The flags are sticky: left set, they would make the next check report this fault again.
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised & FE_DIVBYZERO) throw EFloatError(TFloatFault::DivideByZero);
  if (raised & FE_OVERFLOW) throw EFloatError(TFloatFault::Overflow);
  throw EFloatError(TFloatFault::Invalid);
}

void RaiseInvalidOperation() {
  std::feraiseexcept(FE_INVALID);
  CheckFloatFlags();
  throw EFloatError(TFloatFault::Invalid);  // not reached: the flag is set
}

std::int32_t RoundToInt32(long double x) {
  const long double r = std::nearbyintl(x);  // ties to even in the default mode
  // Negated so that NaN, which fails both comparisons, is caught too. 2147483647.5 rounds to
  // 2147483648 and is refused.
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) RaiseInvalidOperation();
  return static_cast<std::int32_t>(r);
}

std::int64_t RoundToInt64(long double x) {
  const long double r = std::nearbyintl(x);
  // The upper bound is exclusive: 2^63 is one past the largest 64-bit integer, while -2^63 fits.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) RaiseInvalidOperation();
  return static_cast<std::int64_t>(r);
}

}  // namespace DravikBase
