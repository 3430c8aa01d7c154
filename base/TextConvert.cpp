#include "base/TextConvert.h"

#include <locale.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace DravikBase {

namespace {

/// The C library's own "C" locale, so that strtold and snprintf read and
/// write '.' whatever numeric locale the process has been given.
locale_t CLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

/// Switches this thread to the "C" locale for its lifetime.
class TCLocaleScope {
 public:
  TCLocaleScope() : previous_(uselocale(CLocale())) {}
  ~TCLocaleScope() { uselocale(previous_); }
  TCLocaleScope(const TCLocaleScope&) = delete;
  TCLocaleScope& operator=(const TCLocaleScope&) = delete;

 private:
  locale_t previous_;
};

/// Saves the floating-point status flags and the rounding mode and puts both
/// back on exit: a conversion must neither raise a flag that a later checked
/// computation would report nor change how later arithmetic rounds.
class TFloatStateScope {
 public:
  TFloatStateScope() {
    fegetexceptflag(&flags_, FE_ALL_EXCEPT);
    rounding_ = fegetround();
  }
  ~TFloatStateScope() {
    fesetround(rounding_);
    fesetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  TFloatStateScope(const TFloatStateScope&) = delete;
  TFloatStateScope& operator=(const TFloatStateScope&) = delete;

 private:
  fexcept_t flags_;
  int rounding_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void ThrowNotReal(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

[[noreturn]] void ThrowNotInt(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

/// Checks the grammar of a real number text and rewrites it for strtold:
/// no blanks, '.' as the separator. Returns false when the text is no number.
bool NormaliseReal(const std::string& text, char decimalSeparator, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
  std::size_t digits = 0;
  bool separatorSeen = false;
  for (; i < n; ++i) {
    if (IsDigit(text[i])) {
      out += text[i];
      ++digits;
    } else if (text[i] == decimalSeparator && !separatorSeen) {
      out += '.';
      separatorSeen = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
    std::size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponentDigits) out += text[i];
    if (exponentDigits == 0) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  return i == n;
}

}  // namespace

long double TextToReal(const std::string& text, char decimalSeparator) {
  std::string normalised;
  normalised.reserve(text.size());
  if (!NormaliseReal(text, decimalSeparator, normalised)) ThrowNotReal(text);

  // strtold rounds correctly to the 64-bit mantissa. An overflow comes back
  // as an infinity with ERANGE; an underflow gives a denormal or zero, which
  // is a value the text has.
  long double value;
  char* end = nullptr;
  {
    TFloatStateScope floatState;
    TCLocaleScope locale;
    fesetround(FE_TONEAREST);
    value = std::strtold(normalised.c_str(), &end);
  }
  if (end != normalised.c_str() + normalised.size() || std::isinf(value) || std::isnan(value)) {
    ThrowNotReal(text);
  }
  return value;
}

std::int32_t TextToInt(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == n) ThrowNotInt(text);
  // The magnitude is capped just past the 32-bit range, so that an endless
  // digit string cannot wrap the accumulator.
  constexpr std::int64_t limit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) ThrowNotInt(text);
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) ThrowNotInt(text);
  }
  if (!negative && magnitude == limit) ThrowNotInt(text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

namespace {

/// The text of a value with no digits to write (a NaN, an infinity, zero
/// or a value too small to be normalised); empty for any other value.
std::string_view SpecialValueText(long double x) {
  switch (std::fpclassify(x)) {
    case FP_NAN:
      return "NAN";
    case FP_INFINITE:
      return std::signbit(x) ? "-INF" : "INF";
    case FP_ZERO:
    case FP_SUBNORMAL:
      return "0";
    default:
      return {};
  }
}

}  // namespace

std::string RealToText(long double x, char decimalSeparator) {
  if (const std::string_view special = SpecialValueText(x); !special.empty())
    return std::string(special);

  // Sixteen significant digits of the exact decimal expansion, cut toward
  // zero: printf honours the rounding mode, so these are truncated digits.
  char buffer[64];
  {
    TFloatStateScope floatState;
    TCLocaleScope locale;
    fesetround(FE_TOWARDZERO);
    std::snprintf(buffer, sizeof buffer, "%.15Le", std::fabs(x));
  }
  // buffer: d.ddddddddddddddde[+-]x...
  int digits[16];
  digits[0] = buffer[0] - '0';
  for (int k = 1; k < 16; ++k) digits[k] = buffer[k + 1] - '0';
  // x = 0.d1d2...d15 x 10^e
  int e = std::atoi(buffer + 18) + 1;

  // The sixteenth digit decides: 5 or more raises the fifteenth, with carry.
  if (digits[15] >= 5) {
    int k = 14;
    while (k >= 0 && digits[k] == 9) digits[k--] = 0;
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = 1;  // all nines: the number becomes 0.1 x 10^(e+1)
      ++e;
    }
  }
  int count = 15;
  while (count > 1 && digits[count - 1] == 0) --count;

  std::string out;
  if (std::signbit(x)) out += '-';
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      for (int k = 0; k < e; ++k) out += static_cast<char>('0' + (k < count ? digits[k] : 0));
      if (count > e) {
        out += decimalSeparator;
        for (int k = e; k < count; ++k) out += static_cast<char>('0' + digits[k]);
      }
    } else {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-e), '0');
      for (int k = 0; k < count; ++k) out += static_cast<char>('0' + digits[k]);
    }
  } else {
    out += static_cast<char>('0' + digits[0]);
    if (count > 1) {
      out += decimalSeparator;
      for (int k = 1; k < count; ++k) out += static_cast<char>('0' + digits[k]);
    }
    out += 'E';
    out += std::to_string(e - 1);
  }
  return out;
}

std::string FixedToText(long double x, int decimals, char decimalSeparator) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return std::signbit(x) ? "-INF" : "INF";
  decimals = decimals < 0 ? 0 : decimals > 30 ? 30 : decimals;
  std::string out(64 + 4940, '\0');  // room for every finite long double
  int length;
  {
    TFloatStateScope floatState;
    TCLocaleScope locale;
    fesetround(FE_TONEAREST);
    length = std::snprintf(out.data(), out.size(), "%.*Lf", decimals, x);
  }
  out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  // A negative value that rounds to zero is written without its sign.
  if (!out.empty() && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
    out.erase(0, 1);
  for (char& c : out)
    if (c == '.') c = decimalSeparator;
  return out;
}

std::string ShortRealToText(long double x, int digits, char decimalSeparator) {
  if (const std::string_view special = SpecialValueText(x); !special.empty())
    return std::string(special);
  digits = digits < 1 ? 1 : digits > 15 ? 15 : digits;
  // d.ddd...e[+-]x, rounded to nearest at the last digit kept.
  char buffer[64];
  {
    TFloatStateScope floatState;
    TCLocaleScope locale;
    fesetround(FE_TONEAREST);
    std::snprintf(buffer, sizeof buffer, "%.*Le", digits - 1, std::fabs(x));
  }
  std::string mantissa;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (*p != '.') mantissa += *p;
  const int power = std::atoi(p + 1);  // x = d.ddd x 10^power
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int count = static_cast<int>(mantissa.size());

  std::string out = std::signbit(x) ? "-" : "";
  if (power >= -4 && power < digits) {
    if (power >= 0) {
      for (int k = 0; k <= power; ++k) out += k < count ? mantissa[k] : '0';
      if (count > power + 1) {
        out += decimalSeparator;
        out.append(mantissa, static_cast<std::size_t>(power + 1));
      }
    } else {
      out += '0';
      out += decimalSeparator;
      out.append(static_cast<std::size_t>(-power - 1), '0');
      out += mantissa;
    }
  } else {
    out += mantissa[0];
    if (count > 1) {
      out += decimalSeparator;
      out.append(mantissa, 1);
    }
    out += 'E';
    out += std::to_string(power);
  }
  return out;
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

std::string CountText(std::int64_t count, const char* one, const char* few, const char* many) {
  // The form follows the last two digits of the magnitude.
  const std::uint64_t magnitude =
      count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  const std::uint64_t lastTwo = magnitude % 100, last = magnitude % 10;
  const char* noun = many;
  if (lastTwo < 11 || lastTwo > 14) {
    if (last == 1) noun = one;
    if (last >= 2 && last <= 4) noun = few;
  }
  return IntToText(count) + " " + noun;
}

}  // namespace DravikBase
