// Bitwise comparison of 80-bit reals, for results that must agree to the
// last bit.
#pragma once

#include <cstring>

namespace DravikTestSupport {

/// Bitwise equality of two 80-bit reals (their 10 significant bytes), so
/// that NaNs and signed zeros compare as stored.
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace DravikTestSupport
