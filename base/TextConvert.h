// Conversions between texts and numbers, with the decimal separator of the
// user's locale passed in by the caller.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace DravikBase {

/// A parameter text that does not convert; what() is the user's message,
/// e.g. "'abc' is not a valid integer value".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Blanks, an optional sign, decimal digits with at most one decimal
/// separator, an optional exponent ("e"/"E", optional sign, digits), blanks;
/// nothing else. A value beyond the 80-bit range does not convert.
/// Throws EConvertError("'<text>' is not a valid floating point value").
long double TextToReal(const std::string& text, char decimalSeparator);

/// Blanks, then a whole number with an optional sign in the 32-bit signed
/// range. Throws EConvertError("'<text>' is not a valid integer value").
std::int32_t TextToInt(const std::string& text);

/// The general format with 15 significant digits: fixed notation for decimal
/// exponents -3..15 (0.0001 up to below 1e15), scientific otherwise;
/// "0", "INF", "-INF", "NAN".
std::string RealToText(long double x, char decimalSeparator);

/// x in fixed notation with exactly `decimals` digits after the separator
/// (0 to 30), rounded to nearest; never "-0". For the labels of round ticks,
/// whose digits the caller knows.
std::string FixedToText(long double x, int decimals, char decimalSeparator);

/// The general format with `digits` significant digits (1 to 15), for
/// numbers read at a glance: fixed notation from 0.0001 up to below
/// 10^digits, scientific otherwise, as RealToText writes it ("1,5E-5");
/// "0", "INF", "-INF", "NAN".
std::string ShortRealToText(long double x, int digits, char decimalSeparator);

/// A whole number as plain decimal text.
std::string IntToText(std::int64_t value);

/// A count with its noun in the Russian form the number takes: "1 молекула",
/// "72 молекулы", "75 молекул", "11 молекул". `one` follows 1, 21, 31, ...;
/// `few` 2-4, 22-24, ...; `many` the rest (0, 5-20, 25-30, ...).
std::string CountText(std::int64_t count, const char* one, const char* few, const char* many);

}  // namespace DravikBase
