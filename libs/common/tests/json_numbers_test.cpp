// Whether a number read with a fraction or an exponent is whole, and which
// integer it is: decided from its digits as written, never from the double
// the reader makes of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tessary::json {
namespace {

constexpr std::string_view kFraction = "fraction";
constexpr std::string_view kBeyond = "whole beyond 2^53";

// What the reader makes of one number: its whole value, "fraction", "whole
// beyond 2^53", or, for an integer held as one, the integer as written out.
std::string whole_reading(std::string_view text) {
  const auto v = parse(text);
  if (!v.ok()) return v.error().to_string();
  const Float* f = v->if_float();
  if (f == nullptr) return "integer " + to_string(*v);
  if (v->whole_i64() != f->whole_value) return "whole_i64 differs from the whole value";
  if (!f->whole) return std::string(kFraction);
  if (!f->whole_value) return std::string(kBeyond);
  return std::to_string(*f->whole_value);
}

TEST(JsonNumbers, WholeValueFromTheDigitsAsWritten) {
  struct Row {
    std::string text;
    std::string_view reading;
  } rows[] = {
      // A fraction, however small, is no integer, though its double is one.
      {"443.0000000000000001", kFraction},
      {"443.00000000000000000000001e0", kFraction},
      {"60.00000000000000001", kFraction},
      {"4503599627370495.5", kFraction},
      {"1699999999.99999999999", kFraction},
      {"0.9999999999999999999", kFraction},
      {"1e-400", kFraction},
      {"-1e-400", kFraction},
      {"5e-324", kFraction},
      {"101e-2", kFraction},
      {"0.01e1", kFraction},
      {"123.4567e3", kFraction},
      {"900719925474099.25e1", kFraction},
      {"9007199254740992.00000000000000000001", kFraction},
      {"1.00000000000000000000000000001e5", kFraction},
      {"12345678901234567890e-5", kFraction},
      // Whole, however written.
      {"60.0", "60"},
      {"6e1", "60"},
      {"6E+1", "60"},
      {"600e-1", "60"},
      {"0.6e2", "60"},
      {"4.43e2", "443"},
      {"44300e-2", "443"},
      {"443.000000000000000000000", "443"},
      {"1000000000000000000000e-12", "1000000000"},
      {"1.00000000000000000000000000000e5", "100000"},
      {"0.00000000000000000000000000001e29", "1"},
      {"123.456e3", "123456"},
      {"100e-2", "1"},
      {"1e-0", "1"},
      {"-5.0", "-5"},
      {"1e15", "1000000000000000"},
      // Zero: -0 included, and whatever the exponent.
      {"-0", "0"},
      {"-0.0", "0"},
      {"0.000", "0"},
      {"0e99999999999", "0"},
      {"-0e-99999999999", "0"},
      {"0.0e-99999999999", "0"},
      // Exponents whose digits overflow every integer type, or start with
      // many zeros.
      {"1e-99999999999999", kFraction},
      {"1e-99999999999999999999999999", kFraction},
      {"1e-0000000000000000000000001", kFraction},
      {"1e+0000000000000000000000001", "10"},
      {"5e0000000000000000000000000", "5"},
      // Long digit strings that an exponent brings back to a small integer.
      {"0." + std::string(299, '0') + "1e300", "1"},
      {"0." + std::string(299, '0') + "1e299", kFraction},
      {"1" + std::string(300, '0') + "e-299", "10"},
      {"1" + std::string(300, '0') + "1e-300", kFraction},
      // Up to 2^53 in magnitude; beyond it, whole numbers are still whole.
      {"9007199254740992.0", "9007199254740992"},
      {"8658459613685833.0", "8658459613685833"},
      {"-9007199254740992e0", "-9007199254740992"},
      {"9007199254740992000000e-6", "9007199254740992"},
      {"90071992547409920000000000000e-13", "9007199254740992"},
      {"9007199254740992.00000000000000000000", "9007199254740992"},
      {"9007199254740993.0", kBeyond},
      {"9.007199254740993e15", kBeyond},
      {"-9007199254740993e0", kBeyond},
      {"12345678901234567000e-3", kBeyond},
      {"1e16", kBeyond},
      {"1.00000000000000000000000000001e29", kBeyond},
      {"1e300", kBeyond},
      // Integers that no 64-bit type holds are whole, and beyond 2^53.
      {"18446744073709551616", kBeyond},
      {"-9223372036854775809", kBeyond},
      {"-18446744073709551615", kBeyond},
      // Integers written as such keep their kinds.
      {"18446744073709551615", "integer 18446744073709551615"},
      {"-9223372036854775808", "integer -9223372036854775808"},
      {"443", "integer 443"},
  };
  for (const Row& r : rows) EXPECT_EQ(whole_reading(r.text), r.reading) << r.text;
}

// The double beside a whole value names the same integer (the reader's
// double of these misses them by one), and a double put in a value is taken
// as the number it is exactly.
TEST(JsonNumbers, DoublesAgreeWithTheWholeValue) {
  for (const std::string text : {"8658459613685833.0", "8308979775130377.0e0", "8588680700919824.00",
                                 "-7328598175936463.0", "84050511153735320e-1"}) {
    const auto v = parse(text);
    ASSERT_TRUE(v.ok() && v->whole_i64()) << text;
    EXPECT_EQ(*v->as_f64(), static_cast<double>(*v->whole_i64())) << text;
  }
  EXPECT_EQ(Value(443.0).whole_i64(), 443);
  EXPECT_EQ(Value(-0.0).whole_u64(), 0u);
  EXPECT_EQ(Value(0.5).whole_i64(), std::nullopt);
  EXPECT_FALSE(Value(0.5).if_float()->whole);
  EXPECT_EQ(Value(9007199254740992.0).whole_u64(), 9007199254740992u);
  EXPECT_EQ(Value(9007199254740994.0).whole_u64(), std::nullopt);
  EXPECT_TRUE(Value(9007199254740994.0).if_float()->whole);
  EXPECT_FALSE(Value(std::numeric_limits<double>::infinity()).if_float()->whole);
  // Numbers compare as their doubles, as they are written out.
  EXPECT_EQ(*parse("443.0000000000000001"), Value(443.0));
  EXPECT_EQ(*parse("-0"), Value(-0.0));
}

// ----- the property ----------------------------------------------------------------

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// The exact value of a written number, worked out on its decimal text alone:
// the digits with the point moved by the exponent, then read.
struct Exact {
  bool whole = false;
  // The integer, when whole and of at most 30 digits.
  std::optional<Int128> value;
};

Exact exact_value(bool negative, const std::string& integer, const std::string& fraction,
                  long exponent) {
  const std::string digits = integer + fraction;
  const long point = static_cast<long>(integer.size()) + exponent;  // digits before it
  std::string before;
  std::string after;
  if (point <= 0) {
    after = std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= static_cast<long>(digits.size())) {
    before = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    before = digits.substr(0, static_cast<std::size_t>(point));
    after = digits.substr(static_cast<std::size_t>(point));
  }
  Exact exact;
  exact.whole = after.find_first_not_of('0') == std::string::npos;
  if (!exact.whole) return exact;
  const std::size_t significant = before.find_first_not_of('0');
  before.erase(0, significant == std::string::npos ? before.size() : significant);
  if (before.size() > 30) return exact;
  Int128 v = 0;
  for (char c : before) v = v * 10 + (c - '0');
  exact.value = negative ? -v : v;
  return exact;
}

std::string decimal(UInt128 n) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return out;
}

// Written numbers of every shape: digit strings, random or next to 2^53,
// 2^63 and 2^64, split by a point anywhere or led by zeros, trailing zeros
// or none, an exponent that moves the point back or a little off, in each
// spelling, either sign.
class WrittenNumbers {
 public:
  struct Written {
    std::string text;
    bool negative = false;
    std::string integer, fraction;
    long exponent = 0;
    bool plain = false;  // no point, no exponent
  };

  Written next() {
    Written w;
    const std::string core = core_digits();
    const std::size_t trailing = chance(2) ? 0 : pick(0, 12);
    // The number written is core × 10^shift.
    const long shift = chance(3) ? static_cast<long>(pick(0, 80)) - 40
                                 : static_cast<long>(pick(0, 6)) - 3;
    if (core == "0" || chance(5)) {
      w.integer = "0";
      w.fraction = std::string(core == "0" ? 0 : pick(0, 8), '0') + core + std::string(trailing, '0');
    } else {
      const std::size_t split = pick(1, core.size());
      w.integer = core.substr(0, split);
      w.fraction = core.substr(split) + std::string(trailing, '0');
    }
    // The digits of both parts read as one integer are core × 10^trailing,
    // and the point divides them by 10^(fraction's length): the exponent
    // makes up the rest of the shift.
    w.exponent = shift - static_cast<long>(trailing) + static_cast<long>(w.fraction.size());
    w.negative = chance(2);
    w.text = w.negative ? "-" : "";
    w.text += w.integer;
    if (!w.fraction.empty()) w.text += "." + w.fraction;
    const bool write_exponent = w.exponent != 0 || chance(3);
    if (write_exponent) {
      w.text += chance(2) ? "e" : "E";
      const long magnitude = w.exponent < 0 ? -w.exponent : w.exponent;
      if (w.exponent < 0) {
        w.text += "-";
      } else if (chance(2)) {
        w.text += "+";
      }
      w.text += std::string(chance(4) ? pick(1, 25) : 0, '0') + std::to_string(magnitude);
    }
    w.plain = w.fraction.empty() && !write_exponent;
    return w;
  }

 private:
  bool chance(std::size_t one_in) { return pick(1, one_in) == 1; }
  std::size_t pick(std::size_t low, std::size_t high) {
    return std::uniform_int_distribution<std::size_t>(low, high)(rng_);
  }

  // Digits with no leading zero (or "0"), ending in a nonzero digit or not.
  std::string core_digits() {
    switch (pick(0, 3)) {
      case 0: return "0";
      case 1: {  // next to a power of two that bounds a reading
        const int powers[] = {53, 63, 64};
        const UInt128 boundary = static_cast<UInt128>(1) << powers[pick(0, 2)];
        return decimal(boundary + pick(0, 6) - 3);
      }
      default: {
        const char digit_kinds[] = {'0', '9', '1', 'x'};
        std::string out(1, static_cast<char>('1' + pick(0, 8)));
        const std::size_t length = pick(1, 24);
        const char kind = digit_kinds[pick(0, 3)];  // runs of one digit, or none
        while (out.size() < length) {
          if (kind != 'x' && chance(2)) {
            out += kind;
          } else {
            out += static_cast<char>('0' + pick(0, 9));
          }
        }
        return out;
      }
    }
  }

  std::mt19937_64 rng_{0x5eed'2026};
};

TEST(JsonNumbers, WholeValueMatchesTheExactDecimalValue) {
  constexpr Int128 kLargestWhole = static_cast<Int128>(1) << 53;
  constexpr Int128 kI64Min = -(static_cast<Int128>(1) << 63);
  constexpr Int128 kI64Max = (static_cast<Int128>(1) << 63) - 1;
  constexpr Int128 kU64Max = (static_cast<Int128>(1) << 64) - 1;
  WrittenNumbers numbers;
  int wholes = 0;
  int fractions = 0;
  for (int i = 0; i < 200000; ++i) {
    const WrittenNumbers::Written w = numbers.next();
    const auto v = parse(w.text);
    ASSERT_TRUE(v.ok()) << w.text;
    const Exact exact = exact_value(w.negative, w.integer, w.fraction, w.exponent);
    // Plain integers count over their type's whole range, every other
    // writing up to 2^53 in magnitude.
    std::optional<std::int64_t> i64;
    std::optional<std::uint64_t> u64;
    if (exact.value) {
      const Int128 n = *exact.value;
      const Int128 low = w.plain ? kI64Min : -kLargestWhole;
      const Int128 high = w.plain ? kI64Max : kLargestWhole;
      if (n >= low && n <= high) i64 = static_cast<std::int64_t>(n);
      if (n >= 0 && n <= (w.plain ? kU64Max : kLargestWhole)) u64 = static_cast<std::uint64_t>(n);
    }
    ASSERT_EQ(v->whole_i64(), i64) << w.text;
    ASSERT_EQ(v->whole_u64(), u64) << w.text;
    if (const Float* f = v->if_float()) {
      ASSERT_EQ(f->whole, exact.whole) << w.text;
      if (f->whole_value) {
        ASSERT_EQ(f->value, static_cast<double>(*f->whole_value)) << w.text;
      }
    } else {
      ASSERT_TRUE(w.plain && v->is_integer()) << w.text;
    }
    wholes += exact.whole;
    fractions += !exact.whole;
  }
  // Both answers are well represented.
  EXPECT_GT(wholes, 40000);
  EXPECT_GT(fractions, 40000);
}

}  // namespace
}  // namespace tessary::json
