/*
 * read_list_metadata scans the header lines at the top of a list text for Title, Homepage,
 * Redirect and Expires, and parse_expires reads an Expires value. FilterSet::add_filter_list keeps
 * each list's text, options and header in call order. The tests pin where a header ends, which
 * line wins, the byte limit on reading, and the Expires range.
 */
#include "filter_engine/filter_set.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::filter_engine {
namespace {

TEST(ListMetadata, ReadsHeaderLinesAtTheTop) {
  const FilterListMetadata m = read_list_metadata(
      "[Adblock Plus 2.0]\n"
      "! Title: First title\n"
      "!Title: Second title\n"
      "! title: lower-case key\n"
      "! Homepage: https://lists.example/\r\n"
      "! Redirect: \n"
      "! Expires: 4 days (update frequency)\n"
      "! Version: 1\n"
      "||ads.example^\n"
      "! Redirect: too late\n");
  // Later Title lines do not replace the first. The "\r" of the CRLF Homepage line is dropped, and
  // words after the Expires unit are ignored.
  EXPECT_EQ(m.title, "First title");
  EXPECT_EQ(m.homepage, "https://lists.example/");
  // "! Redirect: " trims to "Redirect:", which has no ": " separator.
  EXPECT_EQ(m.redirect, std::nullopt);
  EXPECT_EQ(m.expires, ExpiresInterval::days(4));
}

TEST(ListMetadata, EmptyValueAndOrderRules) {
  // The value is everything after the first ": ", so a colon or a leading space inside it is kept.
  EXPECT_EQ(read_list_metadata("! Title: : x\n").title, ": x");
  EXPECT_EQ(read_list_metadata("! Title:  padded\n").title, " padded");
  // A blank line or a rule ends the header; "[...]" lines are skipped.
  EXPECT_EQ(read_list_metadata("! A: b\n\n! Title: after blank\n").title, std::nullopt);
  EXPECT_EQ(read_list_metadata("||a.example^\n! Title: after rule\n").title, std::nullopt);
  EXPECT_EQ(read_list_metadata("[x]\n[Adblock]\n! Title: t").title, "t");
  // An invalid Expires line leaves room for a later valid one.
  EXPECT_EQ(read_list_metadata("! Expires: 15 days\n! Expires: 12 hours\n").expires, ExpiresInterval::hours(12));
  EXPECT_EQ(read_list_metadata("! Expires: 2 days\n! Expires: 12 hours\n").expires, ExpiresInterval::days(2));
}

TEST(ListMetadata, OnlyTheFirst1024BytesAreRead) {
  std::string text = "! Title: t\n";
  while (text.size() < 1010) text += "! filler line\n";
  const std::string late = text + "! Homepage: h\n";  // starts before byte 1024, ends after it
  EXPECT_EQ(read_list_metadata(late).homepage, std::nullopt);  // value cut before its end
  std::string pad = "! Title: t\n";
  while (pad.size() < 1024) pad += "!\n";
  EXPECT_EQ(read_list_metadata(pad + "! Expires: 1 day\n").expires, std::nullopt);
  // The cut falls back to a character boundary.
  std::string multibyte = "! Title: ";
  while (multibyte.size() < 1023) multibyte += "x";
  // The 9 bytes of "! Title: " plus x's fill 1023 bytes. The two-byte character at 1023–1024
  // crosses the limit, so the cut falls back to 1023 and the title is 1014 x's.
  multibyte += "\xC3\xA9 tail";
  const auto m = read_list_metadata(multibyte);
  ASSERT_TRUE(m.title);
  EXPECT_EQ(m.title->size(), 1023u - 9u);
}

struct ExpiresCase {
  const char* text;
  std::optional<ExpiresInterval> expected;
};

TEST(ParseExpires, Table) {
  // Accepted ranges are 1 to 14 days and 1 to 336 hours, two weeks either way. Number and unit
  // need exactly one space between them, no sign, and a lower-case unit.
  const ExpiresCase cases[] = {
      {"7 days", ExpiresInterval::days(7)},
      {"1 day", ExpiresInterval::days(1)},
      {"14 days", ExpiresInterval::days(14)},
      {"15 days", std::nullopt},
      {"0 days", std::nullopt},
      {"256 days", std::nullopt},
      {"336 hours", ExpiresInterval::hours(336)},
      {"1 hour", ExpiresInterval::hours(1)},
      {"337 hours", std::nullopt},
      {"70000 hours", std::nullopt},
      {"+7 days", std::nullopt},
      {"-7 days", std::nullopt},
      {"7days", std::nullopt},
      {"7  days", std::nullopt},
      {"7 days extra words", ExpiresInterval::days(7)},
      {"7 weeks", std::nullopt},
      {"7 Days", std::nullopt},
      {" 7 days", std::nullopt},
      {"7", std::nullopt},
      {"", std::nullopt},
  };
  for (const ExpiresCase& c : cases) EXPECT_EQ(parse_expires(c.text), c.expected) << c.text;
}

TEST(FilterSet, AddsListsInOrderWithTheirHeaders) {
  FilterSet set{.debug = true, .keep_positions = true};
  const FilterListMetadata first = set.add_filter_list("! Title: A\n||a.example^", kNetworkRulesOnly);
  const FilterListMetadata hosts =
      set.add_filter_list("! Title: B\n0.0.0.0 b.example\n", ParseOptions{FilterFormat::Hosts, RuleTypes::All, 0});
  EXPECT_EQ(first.title, "A");
  // A Hosts-format list yields empty metadata, even with a "! Title:" line.
  EXPECT_EQ(hosts, FilterListMetadata{});
  ASSERT_EQ(set.lists.size(), 2u);
  EXPECT_TRUE(set.debug);
  EXPECT_EQ(set.lists[0].text, "! Title: A\n||a.example^");
  EXPECT_EQ(set.lists[0].metadata, first);
  EXPECT_EQ(set.lists[0].options, kNetworkRulesOnly);
  EXPECT_EQ(set.lists[1].options.format, FilterFormat::Hosts);
  EXPECT_EQ(set.lists[1].metadata, FilterListMetadata{});
}

TEST(ParseOptions, PacksThreeBytes) {
  // bits() returns the value from_bits read, so the packing round-trips.
  const ParseOptions o = ParseOptions::from_bits(0x020201);
  EXPECT_EQ(o.format, FilterFormat::Hosts);
  EXPECT_EQ(o.rule_types, RuleTypes::CosmeticOnly);
  EXPECT_EQ(o.permissions, 2);
  EXPECT_EQ(o.bits(), 0x020201u);
  EXPECT_EQ(kNetworkRulesOnly.rule_types, RuleTypes::NetworkOnly);
  EXPECT_EQ(kNetworkRulesOnly.format, FilterFormat::Standard);
}

}  // namespace
}  // namespace tessary::filter_engine
