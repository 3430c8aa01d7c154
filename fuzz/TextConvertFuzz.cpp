// Fuzz target: the text/number conversions of the parameter fields and the
// indicators.
//
// - TextToReal against an independent statement of its grammar (a regular
//   expression) and the C library's reading of the same number: a text of
//   the grammar gives exactly strtold's value unless that is beyond the
//   80-bit range; every other text fails with the field's message.
// - TextToInt against the grammar and the 32-bit range.
// - The display round trip: the text RealToText gives for any 80-bit value
//   (ten bytes of the input, decoded as a run-record value) is the value to
//   15 digits, rounded up or down from the exact value, reads back through
//   TextToReal, and shows the same text again (or 0, where it reads back
//   as a denormal).
// None of them may leave a floating-point flag set or change the rounding.
//
// The first byte picks the decimal separator; the rest is the text.
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "base/TextConvert.h"
#include "plot/RunRecord.h"

namespace {

using DravikBase::EConvertError;

[[noreturn]] void Fault(const char* what, const std::string& text, const std::string& detail = {}) {
  std::fprintf(stderr, "%s: \"%s\" %s\n", what, text.c_str(), detail.c_str());
  std::abort();
}

/// The ten bytes that carry an 80-bit value (the rest of a long double is
/// padding).
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

/// The message of a refused text as what() can carry it: up to a NUL.
std::string Message(const std::string& text, const char* kind) {
  return std::string(("'" + text + "' is not a valid " + kind + " value").c_str());
}

std::string Printed(long double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
  return buffer;
}

/// Runs f with the flags clear and checks that it left them clear and the
/// rounding as it was.
template <class F>
void Clean(const char* what, const std::string& text, F&& f) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const int rounding = std::fegetround();
  f();
  if (std::fetestexcept(FE_ALL_EXCEPT) != 0) Fault(what, text, "left a flag set");
  if (std::fegetround() != rounding) Fault(what, text, "changed the rounding");
}

void CheckReal(const std::string& text, char separator) {
  static const std::regex comma(R"(^ *[+-]?([0-9]+,?[0-9]*|,[0-9]+)([eE][+-]?[0-9]+)? *$)");
  static const std::regex point(R"(^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *$)");
  bool expectValue = false;
  long double expected = 0;
  if (std::regex_match(text, separator == ',' ? comma : point)) {
    std::string plain;
    for (char c : text)
      if (c != ' ') plain += c == separator ? '.' : c;
    expected = std::strtold(plain.c_str(), nullptr);
    expectValue = !std::isinf(expected);
  }
  Clean("TextToReal", text, [&] {
    try {
      const long double value = DravikBase::TextToReal(text, separator);
      if (!expectValue) Fault("TextToReal accepted", text, Printed(value));
      if (!SameBits(value, expected)) {
        Fault("TextToReal", text, Printed(value) + " instead of " + Printed(expected));
      }
    } catch (const EConvertError& error) {
      if (expectValue) Fault("TextToReal refused", text);
      if (error.what() != Message(text, "floating point")) {
        Fault("TextToReal message", text, error.what());
      }
    }
  });
}

void CheckInt(const std::string& text) {
  static const std::regex grammar(R"(^ *([+-]?)0*([0-9]+)$)");
  std::smatch match;
  bool expectValue = false;
  long long expected = 0;
  if (std::regex_match(text, match, grammar) && match[2].length() <= 10) {
    expected = std::stoll(match[2].str()) * (match[1] == "-" ? -1 : 1);
    expectValue = expected >= std::numeric_limits<std::int32_t>::min() &&
                  expected <= std::numeric_limits<std::int32_t>::max();
  }
  Clean("TextToInt", text, [&] {
    try {
      const std::int32_t value = DravikBase::TextToInt(text);
      if (!expectValue || value != expected) Fault("TextToInt", text, std::to_string(value));
    } catch (const EConvertError& error) {
      if (expectValue) Fault("TextToInt refused", text);
      if (error.what() != Message(text, "integer")) {
        Fault("TextToInt message", text, error.what());
      }
    }
  });
}

/// The fifteen significant digits of |x| and its decimal exponent (x =
/// 0.d1..d15 x 10^e), as printf rounds them in the given direction.
std::string Digits(long double x, int direction, int& exponent) {
  char buffer[64];
  std::fesetround(direction);
  std::snprintf(buffer, sizeof buffer, "%.14Le", std::fabs(x));
  std::fesetround(FE_TONEAREST);
  std::string digits = buffer[0] + std::string(buffer + 2, 14);
  exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

/// The digits and exponent of a text RealToText made, in the same form.
std::string DigitsOfText(const std::string& text, char separator, int& exponent) {
  std::string digits;
  int beforeSeparator = 0;
  bool afterSeparator = false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == separator) {
      afterSeparator = true;
    } else {
      digits += text[i];
      if (!afterSeparator) ++beforeSeparator;
    }
  }
  const int shift = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
  const std::size_t lead = digits.find_first_not_of('0');
  exponent = beforeSeparator - int(lead) + shift;
  digits.erase(0, lead);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

void CheckDisplay(const std::uint8_t* bytes, char separator) {
  std::array<std::uint8_t, DravikPlot::ValueBytes> raw{};
  std::memcpy(raw.data(), bytes, raw.size());
  const long double x = DravikPlot::DecodeExtended(raw);
  std::string text;
  Clean("RealToText", Printed(x), [&] { text = DravikBase::RealToText(x, separator); });

  if (std::isnan(x)) {
    if (text != "NAN") Fault("RealToText of a NaN", text);
    return;
  }
  if (std::isinf(x)) {
    if (text != (x < 0 ? "-INF" : "INF")) Fault("RealToText of an infinity", text);
    return;
  }
  if (x == 0 || std::fpclassify(x) == FP_SUBNORMAL) {
    if (text != "0") Fault("RealToText of zero or a denormal", text);
    return;
  }
  static const std::regex comma(R"(^-?([0-9]+(,[0-9]*[1-9])?|[1-9](,[0-9]*[1-9])?E-?[0-9]+)$)");
  static const std::regex point(R"(^-?([0-9]+(\.[0-9]*[1-9])?|[1-9](\.[0-9]*[1-9])?E-?[0-9]+)$)");
  if (!std::regex_match(text, separator == ',' ? comma : point)) Fault("RealToText form", text);
  if ((text[0] == '-') != std::signbit(x)) Fault("RealToText sign", text, Printed(x));

  // The digits are those of |x| rounded to 15 places, down or up.
  int e = 0, eDown = 0, eUp = 0;
  const std::string digits = DigitsOfText(text, separator, e);
  const std::string down = Digits(x, FE_TOWARDZERO, eDown);
  const std::string up = Digits(x, FE_UPWARD, eUp);
  if (!(digits == down && e == eDown) && !(digits == up && e == eUp)) {
    Fault("RealToText digits", text, Printed(x) + ": neither " + down + " nor " + up);
  }
  // Fixed notation exactly for decimal exponents -3..15.
  const bool fixed = text.find('E') == std::string::npos;
  if (fixed != (e >= -3 && e <= 15)) Fault("RealToText notation", text, Printed(x));

  long double back = 0;
  Clean("TextToReal of a shown value", text, [&] {
    try {
      back = DravikBase::TextToReal(text, separator);
    } catch (const EConvertError&) {
      Fault("a shown value does not read back", text);
    }
  });
  std::string again;
  Clean("RealToText", text, [&] { again = DravikBase::RealToText(back, separator); });
  // Just above the smallest normal value, the 15 digits may read back as a
  // denormal, which shows as 0.
  const bool denormal = std::fpclassify(back) == FP_SUBNORMAL;
  if (again != text && !(denormal && again == "0")) {
    Fault("the shown value reads back as another", text, again);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const char separator = data[0] & 1 ? ',' : '.';
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckReal(text, separator);
  CheckInt(text);
  for (std::size_t i = 1; i + DravikPlot::ValueBytes <= size; i += DravikPlot::ValueBytes) {
    CheckDisplay(data + i, separator);
  }
  return 0;
}
