#include "common/authority_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tessary::scan {
namespace {

void expect_same(const Authority& a, const Authority& b) {
  EXPECT_EQ(a.end, b.end);
  EXPECT_EQ(a.last_at, b.last_at);
  EXPECT_EQ(a.port_colon, b.port_colon);
  EXPECT_EQ(a.has_bracket, b.has_bracket);
}

// Authorities whose marks fall on either side of the sixteen-byte blocks,
// read from every start and cut at every length, so that the block scan's
// full blocks, its last block read from the end and its copied short blocks
// are all compared with the plain loop.
TEST(AuthorityScan, BlockScanAgreesWithThePlainLoop) {
  const char* const texts[] = {
      "user:pass@www.Example-Site.COM:8080/path/to/file.html?query=1#frag",
      "a@b@c:1/x\\y",
      "[2001:db8::1]:443/v",
      "h.example:80?q#f",
      "0123456789abcdef@0123456789abcdef:0123456789abcdef/",
      "UPPER.CASE.HOST.NAME.AT.LEAST.THIRTY.TWO.BYTES",
      "x:y@[::1]:0123456789abcdef:1@h\\p#@:",
  };
  for (std::string_view full : texts) {
    for (std::size_t size = 0; size <= full.size(); ++size) {
      // A copy of exactly `size` bytes, so that reading past it is caught by
      // the sanitizers.
      const std::string text(full.substr(0, size));
      for (std::size_t from = 0; from <= size; ++from) {
        for (bool special : {false, true}) {
          SCOPED_TRACE(testing::Message() << '"' << text << "\" from " << from << " special " << special);
          expect_same(find_authority(text.data(), from, size, special),
                      find_authority_scalar(text.data(), from, size, special));
        }
      }
    }
  }
}

TEST(AuthorityScan, MarksOfAnAuthority) {
  struct Row {
    const char* text;
    bool special;
    Authority expected;
  };
  const Row rows[] = {
      {"h.example", true, {9, kNotFound, kNotFound, false}},
      {"u:p@h:81/x", true, {8, 3, 5, false}},
      {"a@b@c:1?q", true, {7, 3, 5, false}},
      {"u:p@h/x:y@z", true, {5, 3, kNotFound, false}},
      {"h\\x", true, {1, kNotFound, kNotFound, false}},
      {"h\\x", false, {3, kNotFound, kNotFound, false}},
      {"[::1]:8#f", true, {7, kNotFound, 1, true}},
      // The "@" and ":" of the second block count from the first.
      {"0123456789abcdef@0123456789abcdef:1/", true, {35, 16, 33, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string_view text = row.text;
    expect_same(find_authority(text.data(), 0, text.size(), row.special), row.expected);
  }
}

}  // namespace
}  // namespace tessary::scan
