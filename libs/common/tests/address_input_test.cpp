#include "common/address_input.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessary {
namespace {

// Every byte value at every place of a text longer than one block, read
// from texts cut at every length, so that the block scan's full blocks, its
// last block read from the end and its copied short blocks all meet tab,
// line feed and carriage return, and the bytes that differ from them in one
// bit, exactly where the plain loop does.
TEST(AddressInput, TabScanAgreesWithThePlainLoop) {
  const std::string base = "https://a.example/0123456789abcdef/x?q=1#f";
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < base.size(); ++at) {
      std::string full = base;
      full[at] = static_cast<char>(value);
      for (std::size_t size : {at + 1, full.size()}) {
        // A copy of exactly `size` bytes, so that reading past it is caught
        // by the sanitizers.
        const std::string text = full.substr(0, size);
        SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at << " of " << size);
        const std::size_t expected =
            value == '\t' || value == '\n' || value == '\r' ? at : scan::kNotFound;
        ASSERT_EQ(scan::find_tab_or_newline_scalar(text.data(), text.size()), expected);
        ASSERT_EQ(scan::find_tab_or_newline(text.data(), text.size()), expected);
      }
    }
  }
}

TEST(AddressInput, EndsTrimmedAndTabsAndNewlinesDropped) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"https://a.example/", "https://a.example/"},
      {" \x01\t https://a.example/ \x1f", "https://a.example/"},
      {"http:/\t/evil.com/x.js", "http://evil.com/x.js"},
      {"http:\n//evil.com/x.js", "http://evil.com/x.js"},
      {"ht\ttp://ev\r\nil.com/a\tb?q\n#f\r", "http://evil.com/ab?q#f"},
      // Other controls and spaces inside stay: only the three are dropped.
      {"a\x0b" "b c\x0c" "d", "a\x0b" "b c\x0c" "d"},
      {"\t\n\r", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.input << '"');
    std::string storage;
    EXPECT_EQ(without_tabs_and_newlines(trim_c0_controls_and_spaces(c.input), storage), c.expected);
  }
}

// An address without a tab or newline is read in place, not copied; the
// storage may hold the very text being cleaned.
TEST(AddressInput, CopiesOnlyAnAddressThatHoldsOne) {
  const std::string_view clean = "https://a.example/path";
  std::string storage;
  EXPECT_EQ(without_tabs_and_newlines(clean, storage).data(), clean.data());
  EXPECT_TRUE(storage.empty());

  storage = "https://a.exa\tmple/pa\nth";
  EXPECT_EQ(without_tabs_and_newlines(storage, storage), "https://a.example/path");
}

}  // namespace
}  // namespace tessary
