/*
 * Checks the ASCII helpers against references the tests build themselves: hex values over all 256
 * bytes, refusal of any byte from 0x80 up wherever it stands, and case changes that touch only
 * ASCII letters.
 */
#include "common/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary {
namespace {

// Every byte value, against the digits spelled out.
TEST(AsciiHexValue, IsTheDigitsValueForHexDigitsOnly) {
  const std::string_view digits = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    // Lowering first lets 'A' to 'F' find their digit: 'C' lowers to 'c' at index 12, so its
    // expected value is 12, and a byte not in the string expects -1.
    const std::size_t digit = digits.find(ascii_lower(c));
    const bool hex = digit != std::string_view::npos;
    EXPECT_EQ(ascii_hex_value(c), hex ? static_cast<int>(digit) : -1) << "byte " << byte;
    EXPECT_EQ(is_ascii_hex_digit(c), hex) << "byte " << byte;
  }
}

TEST(IsAscii, RefusesAByteFrom0x80OnWhereverItStands) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii(std::string("\0\x7f plain", 8)));
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char high : {'\x80', '\xC3', '\xFF'}) {
        std::string text(size, 'a');
        text[at] = high;
        ASSERT_FALSE(is_ascii(text)) << "size " << size << " at " << at;
      }
    }
  }
}

TEST(AsciiLetterCase, ChangesOnlyAsciiLetters) {
  const std::string text = "Az@[`{09 \xC3\x89t\xC3\xA9";  // "Été" in UTF-8
  EXPECT_EQ(ascii_lowered(text), "az@[`{09 \xC3\x89t\xC3\xA9");
  EXPECT_EQ(ascii_uppered(text), "AZ@[`{09 \xC3\x89T\xC3\xA9");
  EXPECT_TRUE(ascii_iequals("Content-Type", "content-TYPE"));
  EXPECT_FALSE(ascii_iequals("\xC3\x89", "\xC3\xA9"));
}

}  // namespace
}  // namespace tessary
