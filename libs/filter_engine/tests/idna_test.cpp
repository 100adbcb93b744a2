/*
 * Compares idna_to_ascii with the full UTS 46 conversion, uts46_to_ascii, on plain, oddly formed,
 * already-encoded, mixed-case and non-ASCII hosts. Where the full conversion reports errors,
 * idna_to_ascii must return nothing; otherwise it must return the same text.
 */
#include "filter_engine/idna.h"

#include <gtest/gtest.h>

#include "common/idna.h"

namespace tessary::filter_engine {
namespace {

// Plain ASCII hosts skip the conversion; every host still converts as the
// full conversion does.
TEST(Idna, PlainHostsConvertAsTheFullConversionDoes) {
  const char* hosts[] = {"ads.example.com", "a-b_c.example", "1.2.3.4", "a..b", ".lead", "trail.",
                         "-x-.example", "xn--bcher-kva.example", "a.xn--bcher-kva", "xn--a.example",
                         "Ads.Example", "b\xc3\xbc" "cher.example", "a*b.example", "a%20b.example",
                         "x\xe2\x80\x8d" "y.example", "0123456789abcdefghijklmnopqrstuvwxyz.example"};
  for (const char* host : hosts) {
    const std::optional<IdnaOutput> full = uts46_to_ascii(host);
    ASSERT_TRUE(full.has_value()) << host;
    const std::optional<std::string> ours = idna_to_ascii(host);
    if (full->had_errors) {
      EXPECT_FALSE(ours.has_value()) << host;
    } else {
      EXPECT_EQ(ours, full->text) << host;
    }
  }
}

}  // namespace
}  // namespace tessary::filter_engine
