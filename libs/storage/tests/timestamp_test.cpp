/*
 * Tests timestamp_from_unix at both ends of the accepted range and just past them, and the
 * fractional seconds written by format_rfc3339.
 */
#include "storage/timestamp.h"

#include <gtest/gtest.h>

namespace tessary::storage {
namespace {

TEST(TimestampFromUnix, ConvertsEveryTimeInsideTheFourDigitYears) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // The epoch, one second before it, a leap day, and the first and last accepted seconds, which
  // equal the range limits.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
      {-377705116800, "-9999-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    auto moment = timestamp_from_unix(c.seconds);
    ASSERT_TRUE(moment.ok()) << c.seconds;
    EXPECT_EQ(moment->seconds, c.seconds);
    EXPECT_EQ(format_rfc3339(*moment), c.text);
  }
}

TEST(TimestampFromUnix, RefusesTimesOutsideTheRange) {
  // One second past each limit and both extreme 64-bit values fail with the same message and
  // cause.
  for (const std::int64_t seconds : {std::int64_t{253402300800}, std::int64_t{-377705116801},
                                     INT64_MAX, INT64_MIN}) {
    auto moment = timestamp_from_unix(seconds);
    ASSERT_FALSE(moment.ok()) << seconds;
    EXPECT_EQ(moment.error().code, ErrorCode::StorageFailure);
    EXPECT_EQ(moment.error().message, "A stored timestamp was out of range.");
    EXPECT_EQ(moment.error().diagnostics.at("cause"), "timestamp was not in range");
  }
}

TEST(Rfc3339, WritesNanosecondsWithoutTrailingZeros) {
  EXPECT_EQ(format_rfc3339({1714554187, 0}), "2024-05-01T09:03:07Z");
  EXPECT_EQ(format_rfc3339({1714554187, 500000000}), "2024-05-01T09:03:07.5Z");
  // 120000 nanoseconds are .000120000 seconds, written as .00012 once the four trailing zeros are
  // dropped.
  EXPECT_EQ(format_rfc3339({1714554187, 120000}), "2024-05-01T09:03:07.00012Z");
}

}  // namespace
}  // namespace tessary::storage
