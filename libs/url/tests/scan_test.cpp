#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "url/scan.h"

namespace tessary::url::scan {
namespace {

// Texts whose interesting bytes fall on either side of the sixteen-byte
// blocks, read from every start and cut at every length, so that the scans'
// full blocks, their last blocks read from the end, and their copied short
// blocks are all compared with the plain loops. (The authority scan is
// compared in common's tests.)
const char* const kTexts[] = {
    "user:pass@www.Example-Site.COM:8080/path/to/file.html?query=1#frag",
    "a@b@c:1/x\\y",
    "[2001:db8::1]:443/v",
    "h.example:80?q#f",
    "0123456789abcdef@0123456789abcdef:0123456789abcdef/",
    "/a/b/./c/../d/.e/%2e/f?x",
    "/segment/with space/and\"quote<>^`{}|~/end#x",
    "/static/js/main.c53ebc90.js?page=21&limit=20#top",
    "plain-path/with/sixteen-bytes/a/.hidden",
    "q=1&b='two'&c=\x7f&d=\x80\xff&e={}&f=`^`&g=#",
    "xn--nxasmq6b.EXAMPLE.com",
    "UPPER.CASE.HOST.NAME.AT.LEAST.THIRTY.TWO.BYTES",
    "host_with_underscore.example",
    "https://printable.example/\x7f/until/the/very/last/byte/\x20",
};

TEST(Scan, BlockScansAgreeWithThePlainLoops) {
  for (std::string_view full : kTexts) {
    for (std::size_t size = 0; size <= full.size(); ++size) {
      // A copy of exactly `size` bytes, so that reading past it is caught by
      // the sanitizers.
      const std::string text(full.substr(0, size));
      for (std::size_t from = 0; from <= size; ++from) {
        SCOPED_TRACE(testing::Message() << '"' << text << "\" from " << from);
        EXPECT_EQ(is_printable_ascii(text.data() + from, size - from),
                  is_printable_ascii_scalar(text.data() + from, size - from));
        EXPECT_EQ(find_plain_path_end(text.data(), from, size),
                  find_plain_path_end_scalar(text.data(), from, size));
        EXPECT_EQ(skip_plain_component(text.data(), from, size),
                  skip_plain_component_scalar(text.data(), from, size));
        for (std::size_t end = from; end <= size; ++end) {
          std::string fast(text.substr(from, end - from)), plain = fast;
          bool fast_dash = false, plain_dash = false;
          const bool fast_ok = lower_plain_domain(text.data(), from, end, size, fast.data(), fast_dash);
          const bool plain_ok = lower_plain_domain_scalar(text.data(), from, end, plain.data(), plain_dash);
          ASSERT_EQ(fast_ok, plain_ok) << "to " << end;
          if (fast_ok) {
            EXPECT_EQ(fast, plain) << "to " << end;
            EXPECT_EQ(fast_dash, plain_dash) << "to " << end;
          }
        }
      }
    }
  }
}

TEST(Scan, PlainPathsAndComponents) {
  struct Row {
    const char* text;
    std::size_t path_end;  // from 0
    std::size_t plain;     // skip_plain_component from 0
  };
  const Row rows[] = {
      {"a/b/c.html?x#y", 10, 10},
      {"a/b/c", 5, 5},
      {"a/./b", kNotFound, 5},
      {".well-known/x", kNotFound, 13},
      {"a/b%2e/c", kNotFound, 8},
      {"a\\b", kNotFound, 3},
      {"a b", kNotFound, 1},
      {"x?y z", 1, 1},
      {"0123456789abcde/.x", kNotFound, 18},
      {"0123456789abcdef/0123456789abcd\x7f", kNotFound, 31},
  };
  for (const Row& row : rows) {
    const std::string text(row.text);
    EXPECT_EQ(find_plain_path_end(text.data(), 0, text.size()), row.path_end) << row.text;
    EXPECT_EQ(find_plain_path_end_scalar(text.data(), 0, text.size()), row.path_end) << row.text;
    EXPECT_EQ(skip_plain_component(text.data(), 0, text.size()), row.plain) << row.text;
    EXPECT_EQ(skip_plain_component_scalar(text.data(), 0, text.size()), row.plain) << row.text;
  }
}

}  // namespace
}  // namespace tessary::url::scan
