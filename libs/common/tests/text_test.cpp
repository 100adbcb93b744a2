#include "common/text.h"

#include <string>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// The edges of well-formed UTF-8: the lowest and highest second byte after
// each lead that narrows it, and the bytes that start no sequence.
TEST(Utf8, WellFormedAtEveryEdge) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"\x7F", true},          {"\x80", false},         {"\xC1\xBF", false},
      {"\xC2\x80", true},      {"\xDF\xBF", true},      {"\xE0\x9F\xBF", false},
      {"\xE0\xA0\x80", true},  {"\xED\x9F\xBF", true},  {"\xED\xA0\x80", false},
      {"\xEE\x80\x80", true},  {"\xF0\x8F\xBF\xBF", false}, {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},     {"\xE2\x82\xAC", true},  {"\xE2\x28\xAC", false},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(is_valid_utf8(bytes), c.valid) << testing::PrintToString(bytes);
    std::size_t pos = 0;
    const char32_t decoded = decode_utf8(bytes, pos);
    if (c.valid) {
      EXPECT_EQ(pos, bytes.size()) << testing::PrintToString(bytes);
      EXPECT_NE(decoded, 0xFFFDU) << testing::PrintToString(bytes);
    } else {
      EXPECT_EQ(pos, 1U) << testing::PrintToString(bytes);
      EXPECT_EQ(decoded, 0xFFFDU) << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace tessary
