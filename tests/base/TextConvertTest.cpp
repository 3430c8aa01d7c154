/*
 * Checks the conversions between numbers and text by fixed tables and by random texts. The tables
 * pin down formatting, accepted and refused forms, exact error messages and the floating-point
 * flags left behind. The random test draws texts from a generator, decides with a regular
 * expression whether each one is valid, and compares the parsers with the standard library's
 * reading. Floating-point flags are state that calls share, so the tests that examine them clear
 * them first. The last table covers the noun form that goes with a count.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>

#include "base/TextConvert.h"

namespace {

using DravikBase::EConvertError;
using DravikBase::RealToText;
using DravikBase::TextToInt;
using DravikBase::TextToReal;

// The whole expected message, with the input quoted unaltered. Spaces inside the quotes count too:
// a text of three spaces must come back as three spaces.
std::string RealMessage(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}
// Used for malformed texts and for numbers beyond 32 bits alike, since both must fail with the
// same words.
std::string IntMessage(const std::string& text) {
  return "'" + text + "' is not a valid integer value";
}

// ---- RealToText --------------------------------------------------------------

struct TRealText {
  // Printed only when the row fails.
  const char* name;
  long double x;
  const char* text;
};

// The form depends on the size of the number: 0.0001 and 999999999999999 are still written in
// full, while 0.00001 and 1e15 take an exponent. The choice has to follow the rounding:
// 999999999999999.9 rounds up to sixteen digits and so must appear as 1E15.
TEST(RealToText, GeneralFormatWithFifteenDigits) {
  // Ties at the sixteenth digit go away from zero. 100000000000002500 is 1.000000000000025E17 and
  // ends in 3, where ties-to-even would give 2; with 2499 in place of 2500 it ends in 2. Both
  // integers are exact in an 80-bit long double, so the tie is a real one.
  const TRealText cases[] = {
      {"zero", 0.0L, "0"},
      {"negative zero", -0.0L, "0"},
      {"two tenths", 0.2L, "0,2"},
      {"negative", -2.5L, "-2,5"},
      {"integer", 100.0L, "100"},
      {"eighth", 1.0L / 8, "0,125"},
      {"smallest fixed", 0.0001L, "0,0001"},
      {"negative smallest fixed", -1e-4L, "-0,0001"},
      {"first scientific below", 0.00001L, "1E-5"},
      {"small scientific", 1e-13L, "1E-13"},
      {"large scientific", 1.5e16L, "1,5E16"},
      {"ten to fifteen", 1e15L, "1E15"},
      {"largest fixed", 999999999999999.0L, "999999999999999"},
      {"fixed with zero fill", 120000000000000.0L, "120000000000000"},
      {"third, sixteenth digit 3", 1.0L / 3, "0,333333333333333"},
      {"two thirds, rounded up", 2.0L / 3, "0,666666666666667"},
      {"carry through nines", 0.99999999999999995L, "1"},
      {"carry into a new exponent", 999999999999999.9L, "1E15"},
      {"sixteenth digit exactly 5 raises", 100000000000000500.0L, "1,00000000000001E17"},
      {"exact tie raises, not to even", 100000000000002500.0L, "1,00000000000003E17"},
      {"just below a tie", 100000000000002499.0L, "1,00000000000002E17"},
      {"many digits", 123456789012345678.0L, "1,23456789012346E17"},
      {"largest finite", LDBL_MAX, "1,18973149535723E4932"},
      {"near the top", 5e4931L, "5E4931"},
      {"smallest normal", LDBL_MIN, "3,36210314311209E-4932"},
      {"subnormal", LDBL_TRUE_MIN, "0"},
      {"negative subnormal", -LDBL_MIN / 4, "0"},
      {"infinity", std::numeric_limits<long double>::infinity(), "INF"},
      {"negative infinity", -std::numeric_limits<long double>::infinity(), "-INF"},
      {"nan", std::numeric_limits<long double>::quiet_NaN(), "NAN"},
      {"negative nan", -std::numeric_limits<long double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealToText(c.x, ','), c.text) << c.name;
}

TEST(RealToText, UsesTheGivenSeparator) {
  EXPECT_EQ(RealToText(-2.5L, '.'), "-2.5");
  EXPECT_EQ(RealToText(1.5e16L, '.'), "1.5E16");
  EXPECT_EQ(RealToText(0.0001L, '.'), "0.0001");
}

// The caller's floating-point environment must come through a conversion unchanged, even though
// rounding to fifteen digits is inexact by nature.
TEST(RealToText, LeavesNoFlagAndKeepsTheRoundingMode) {
  std::feclearexcept(FE_ALL_EXCEPT);
  RealToText(1.0L / 3, ',');
  RealToText(LDBL_MAX, ',');
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);

  // A flag raised before the call is still there after it.
  std::feraiseexcept(FE_DIVBYZERO);
  // Expecting exactly FE_DIVBYZERO below shows two things at once: the call did not wipe the
  // caller's flag and did not add one of its own.
  RealToText(2.0L / 3, ',');
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(RealToText, RoundTripsThroughTheParser) {
  // Fifteen digits survive a text round trip exactly when the value has at
  // most fifteen significant digits.
  for (long double x :
       {0.2L, 1e-5L, 123456.789L, 6.02214076e23L, 2.7613e-14L, -1.3806e-16L, 5e4931L}) {
    // Exact equality is right here: 123456.789 prints as "123456,789", the same decimal as the
    // literal, so both must be read as the same nearest long double.
    EXPECT_EQ(TextToReal(RealToText(x, ','), ','), x) << RealToText(x, ',');
  }
}

// ---- TextToReal -------------------------------------------------------------

struct TAccepted {
  const char* text;
  char separator;
  long double value;
};

// Spaces may surround a real on both sides, and digits may be absent on one side of the separator
// but not on both: "1," and ",5" pass, "," does not.
TEST(TextToReal, AcceptedForms) {
  const TAccepted cases[] = {
      {"1", ',', 1.0L},
      {"  1,5  ", ',', 1.5L},
      {"+2", ',', 2.0L},
      {"-2,5", ',', -2.5L},
      {"-0", ',', -0.0L},
      {"1,", ',', 1.0L},
      {",5", ',', 0.5L},
      {"007", ',', 7.0L},
      {"1e5", ',', 1e5L},
      {"2E-3", ',', 2e-3L},
      {"1e+05", ',', 1e5L},
      {"2,7613e-14", ',', 2.7613e-14L},
      {"1,e2", ',', 100.0L},
      {"1.5", '.', 1.5L},
      {"0.1", '.', 0.1L},
      {"5E4931", ',', 5e4931L},
      {"1,18973149535723176502e4932", ',', LDBL_MAX},
      {"1e-4940", ',', 1e-4940L},  // a denormal
      {"1e-5000", ',', 0.0L},      // underflows to zero
      {"0e999999999999999999999", ',', 0.0L},
      {"0,000000000000000000000000000000000000000001e42", ',', 1.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const long double v = TextToReal(c.text, c.separator);
    EXPECT_EQ(v, c.value);
    // Negative zero compares equal to zero, so only the sign bit shows that "-0" kept its minus.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
  }
}

// Range errors share the message of malformed texts: "1,2e4932" is well formed but exceeds the
// largest long double, about 1,1897e4932. A point is refused when the separator is a comma, and
// the reverse; a tab does not count as a space.
TEST(TextToReal, RejectedForms) {
  const struct {
    const char* text;
    char separator;
  } cases[] = {
      {"", ','},
      {"   ", ','},
      {"+", ','},
      {"-", ','},
      {",", ','},
      {"e5", ','},
      {",e5", ','},
      {"1e", ','},
      {"1e+", ','},
      {"1e5,5", ','},
      {"1,5,", ','},
      {"1,,5", ','},
      {"--1", ','},
      {"+-1", ','},
      {"1 2", ','},
      {"1,5 x", ','},
      {"\t1", ','},
      {"1\t", ','},
      {"1.5", ','},
      {"1,5", '.'},
      {"2,7613e-14", '.'},
      {"0x10", ','},
      {"inf", ','},
      {"nan", ','},
      {"INF", ','},
      {"1e5000", ','},
      {"-1e5000", ','},
      {"1,2e4932", ','},
      {"1e99999999999999999999", ','},
      {"1 e5", ','},
      {"1e 5", ','},
      {"\xd0\xb0", ','},
      {"1\xc2\xa0", ','},
      {"1d5", ','},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      TextToReal(c.text, c.separator);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "converted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), RealMessage(c.text));
    }
  }
}

TEST(TextToReal, LeavesNoFlagBehind) {
  std::feclearexcept(FE_ALL_EXCEPT);
  TextToReal("1e-4940", ',');  // underflow and inexact inside
  TextToReal("0,1", ',');
  // The failing path must clean up as well, because the exception leaves the parser after the
  // overflow has happened.
  EXPECT_THROW(TextToReal("1e5000", ','), EConvertError);  // overflow inside
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// ---- TextToInt --------------------------------------------------------------

TEST(TextToInt, AcceptedForms) {
  // The lowest value needs care with the sign: 2147483648 does not fit in 32 bits, but its
  // negative does. Leading zeros do not count towards the length.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"1000", 1000},
      {"  12", 12},
      {"+7", 7},
      {"-0", 0},
      {"-15", -15},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"000000000000000000000000042", 42},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

// Unlike a real, an integer may not be followed by a space. 4294967296 is 2^32, which would become
// 0 if the value were cut to 32 bits instead of being checked.
TEST(TextToInt, RejectedForms) {
  for (const char* text : {"",
                           " ",
                           "+",
                           "-",
                           "12 ",
                           "1,0",
                           "1.0",
                           "1e3",
                           "2147483648",
                           "-2147483649",
                           "99999999999999999999",
                           "4294967296",
                           "--1",
                           "+-1",
                           " - 1",
                           "$10",
                           "0x10",
                           "1 2",
                           "\t1",
                           "a",
                           "12a"}) {
    SCOPED_TRACE(text);
    try {
      TextToInt(text);
      ADD_FAILURE() << "converted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), IntMessage(text));
    }
  }
}

// ---- Both parsers against an independent reading of the grammar --------------

/// Random texts over the characters that matter, and valid texts mutated by a
/// few random edits.
class TTextSource {
 public:
  // A fixed seed repeats the same texts on every run with one standard library. Another library
  // may give other texts, as the standard does not fix the algorithm of uniform_int_distribution.
  explicit TTextSource(std::uint32_t seed) : random_(seed) {}

  std::string Next() {
    static const std::string alphabet = " +-0123456789,.eE\txa";
    static const char* seeds[] = {"2,7613e-14", "1000",        "-1,5E+10", " 3e-6 ", "1e4932",
                                  "2147483647", "-2147483648", "1e-4951",  "  +0,5"};
    std::string s;
    // Half the texts are pure noise of 0 to 13 characters, which are rarely long valid numbers;
    // the other half start from a valid text and stay close to the grammar.
    if (Pick(2) == 0) {
      const std::size_t length = Pick(14);
      for (std::size_t k = 0; k < length; ++k) s += alphabet[Pick(alphabet.size())];
    } else {
      s = seeds[Pick(std::size(seeds))];
      for (std::size_t edits = 1 + Pick(3); edits > 0; --edits) {
        // The position may be one past the end, so that an insertion can append. Erasing or
        // replacing there does nothing, so an edit can leave the text as it was.
        const std::size_t at = Pick(s.size() + 1);
        const char c = alphabet[Pick(alphabet.size())];
        switch (Pick(3)) {
          case 0:
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), c);
            break;
          case 1:
            if (at < s.size()) s.erase(at, 1);
            break;
          default:
            if (at < s.size()) s[at] = c;
            break;
        }
      }
    }
    return s;
  }

 private:
  // The bounds are inclusive, hence n - 1. n must be at least 1, since 0 would wrap to the largest
  // size.
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::mt19937 random_;
};

TEST(TextParsers, RandomAndMutatedTexts) {
  // The two alternatives require a digit before or after the comma.
  const std::regex realGrammar(R"(^ *[+-]?([0-9]+,?[0-9]*|,[0-9]+)([eE][+-]?[0-9]+)? *$)");
  const std::regex intGrammar(R"(^ *[+-]?([0-9]+)$)");
  TTextSource source(20240607u);
  int converted = 0;
  for (int k = 0; k < 20000; ++k) {
    const std::string text = source.Next();
    SCOPED_TRACE("text: \"" + text + "\"");

    // Real: a text of the grammar converts to what strtold reads from it,
    // unless that is beyond the range; anything else fails with the message.
    bool realOk = false;
    if (std::regex_match(text, realGrammar)) {
      std::string plain;
      // Spaces can only stand at the ends of a text that matched, so dropping them never joins two
      // numbers.
      for (char c : text)
        if (c != ' ') plain += c == ',' ? '.' : c;
      const long double expected = std::strtold(plain.c_str(), nullptr);
      // Overflow shows as infinity and must be refused; underflow to a denormal or to zero remains
      // a valid result.
      realOk = !std::isinf(expected);
      if (realOk) {
        // Cleared after strtold, which may raise flags itself, so the check below sees only those
        // of TextToReal.
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(TextToReal(text, ','), expected);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
        ++converted;
      }
    }
    if (!realOk) {
      try {
        TextToReal(text, ',');
        ADD_FAILURE() << "real converted";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.what(), RealMessage(text));
      }
    }

    // Integer: the grammar, and the 32-bit range.
    std::smatch m;
    bool intOk = false;
    long long expectedInt = 0;
    if (std::regex_match(text, m, intGrammar)) {
      std::string digits = m[1].str();
      // Drops leading zeros but keeps the last digit: "007" becomes "7", and "000", where no other
      // digit is found, becomes "0".
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      // Ten digits fit in a long long, so stoll cannot throw; eleven or more without leading zeros
      // are beyond 32 bits anyway.
      if (digits.size() <= 10) {
        expectedInt = std::stoll(digits) * (text.find('-') != std::string::npos ? -1 : 1);
        intOk = expectedInt >= std::numeric_limits<std::int32_t>::min() &&
                expectedInt <= std::numeric_limits<std::int32_t>::max();
      }
    }
    if (intOk) {
      EXPECT_EQ(TextToInt(text), expectedInt);
    } else {
      try {
        TextToInt(text);
        ADD_FAILURE() << "integer converted";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.what(), IntMessage(text));
      }
    }
  }
  // The mutations keep a fair share of the texts valid.
  EXPECT_GT(converted, 2000);
}

}  // namespace

// A count takes the noun's form its last two digits ask for.
TEST(CountText, TheRussianFormFollowsTheNumber) {
  // 21 takes the form of 1, but 11 and 111 do not, because the last two digits 11 to 14 override
  // the last one. A negative count goes by its magnitude.
  const struct {
    std::int64_t count;
    const char* text;
  } cases[] = {
      {0, "0 молекул"},        {1, "1 молекула"},   {2, "2 молекулы"},  {4, "4 молекулы"},
      {5, "5 молекул"},        {11, "11 молекул"},  {12, "12 молекул"}, {14, "14 молекул"},
      {21, "21 молекула"},     {72, "72 молекулы"}, {75, "75 молекул"}, {111, "111 молекул"},
      {1001, "1001 молекула"}, {-3, "-3 молекулы"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DravikBase::CountText(c.count, "молекула", "молекулы", "молекул"), c.text) << c.count;
}
