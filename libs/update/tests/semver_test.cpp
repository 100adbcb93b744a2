/*
 * Checks which texts parse_semver accepts and how it splits them into numbers and identifiers, and
 * that compare_versions gives a strict total order in which only identical texts compare equal.
 */
#include "update/semver.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessary::update {
namespace {

TEST(SemVerParse, ReadsTheParts) {
  // The major number is the largest 64-bit value, the minor is a lone zero, and the build keeps
  // 007 as text because build identifiers may have leading zeros.
  auto v = parse_semver("18446744073709551615.0.7-rc.1.x-y+build.007");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major_number, 18446744073709551615ULL);
  EXPECT_EQ(v->minor_number, 0u);
  EXPECT_EQ(v->patch_number, 7u);
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(v->build, (std::vector<std::string>{"build", "007"}));
}

TEST(SemVerParse, AcceptsAndRefuses) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Only the three core numbers are bounded by 64 bits; a digits-only pre-release identifier of
  // any length is accepted. 01 is refused as a pre-release identifier but allowed as build
  // metadata.
  const Case cases[] = {
      {"0.0.0", true},
      {"1.2.3", true},
      {"1.2.3-0", true},
      {"1.2.3-alpha-1", true},
      {"1.2.3--", true},
      {"1.2.3-0a", true},
      {"1.2.3+01", true},
      {"1.2.3-rc.1+b.2", true},
      {"1.2.3-99999999999999999999999", true},  // pre-release numbers are unbounded
      {"1.2", false},
      {"1", false},
      {"1.2.3.4", false},
      {"v1.2.3", false},
      {"V1.2.3", false},
      {" 1.2.3", false},
      {"1.2.3 ", false},
      {"1.2.3\n", false},
      {"01.2.3", false},
      {"1.02.3", false},
      {"1.2.03", false},
      {"1.2.3-01", false},  // leading zero in a numeric pre-release identifier
      {"1.2.3-", false},
      {"1.2.3+", false},
      {"1.2.3-a..b", false},
      {"1.2.3+a..b", false},
      {"1.2.3-a_b", false},
      {"1.2.3+a+b", false},
      {"1.2.3-\xC3\xA9", false},
      {"18446744073709551616.0.0", false},  // beyond 64 bits
      {"1..3", false},
      {"1.2.-3", false},
      {"1.2.+3", false},
      {"-1.2.3", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_semver(c.text).has_value(), c.valid) << c.text;
}

// Each pair is strictly ascending: lower < higher, and the reverse compares
// greater.
TEST(SemVerOrder, AscendingPairs) {
  struct Pair {
    const char* lower;
    const char* higher;
  };
  // Numeric identifiers compare by value (rc.9 below rc.10) and others by ASCII bytes (Z below a).
  // Numbers sort before non-numeric identifiers, and a list that is a prefix of another comes
  // first. In the build cases 1 < 01 < 001 < 2, so numeric identifiers are ordered by value, then
  // by text length. Pre-release precedence outranks build metadata, as the last two pairs show.
  const Pair pairs[] = {
      {"1.2.3", "1.2.4"},
      {"1.2.9", "1.3.0"},
      {"1.9.9", "2.0.0"},
      {"2.0.0", "10.0.0"},
      {"9.0.0", "18446744073709551615.0.0"},
      // A pre-release is below its release.
      {"1.2.3-rc.1", "1.2.3"},
      {"1.2.3-alpha", "1.2.3-alpha.1"},
      {"1.2.3-alpha.1", "1.2.3-alpha.beta"},
      {"1.2.3-alpha.beta", "1.2.3-beta"},
      {"1.2.3-beta.2", "1.2.3-beta.11"},
      {"1.2.3-rc.9", "1.2.3-rc.10"},
      {"1.2.3-1", "1.2.3-a"},
      {"1.2.3-99999999999999999999", "1.2.3-100000000000000000000"},
      {"1.2.3-Z", "1.2.3-a"},  // ASCII byte order
      {"1.2.3-a", "1.2.3-a-"},
      // Build metadata breaks ties.
      {"1.2.3", "1.2.3+0"},
      {"1.2.3+a", "1.2.3+b"},
      {"1.2.3+1", "1.2.3+01"},
      {"1.2.3+01", "1.2.3+001"},
      {"1.2.3+001", "1.2.3+2"},
      {"1.2.3+9", "1.2.3+10"},
      {"1.2.3+99", "1.2.3+a"},
      {"1.2.3+a", "1.2.3+a.0"},
      {"1.2.3+ab", "1.2.3+abc"},
      {"1.2.3+0.0", "1.2.3+00"},
      {"1.2.3-rc.1+z", "1.2.3-rc.2"},
      {"1.2.3-rc.1+z", "1.2.3"},
  };
  // Both directions are checked, so a comparison that returned equal or ignored argument order
  // would fail.
  for (const Pair& p : pairs) {
    auto a = parse_semver(p.lower);
    auto b = parse_semver(p.higher);
    ASSERT_TRUE(a && b) << p.lower << " " << p.higher;
    EXPECT_TRUE(compare_versions(*a, *b) < 0) << p.lower << " < " << p.higher;
    EXPECT_TRUE(compare_versions(*b, *a) > 0) << p.higher << " > " << p.lower;
  }
}

TEST(SemVerOrder, EqualOnlyForTheSameText) {
  // Two separate parses of one text, including texts with pre-release and build parts, must
  // compare equal.
  for (const char* text : {"1.2.3", "1.2.3-rc.1", "1.2.3+007", "0.0.0-a.b+c.d"}) {
    auto a = parse_semver(text);
    auto b = parse_semver(text);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(compare_versions(*a, *b) == 0) << text;
  }
}

}  // namespace
}  // namespace tessary::update
