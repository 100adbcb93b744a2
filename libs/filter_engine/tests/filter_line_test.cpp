/*
 * Sorts single list lines with parse_filter_line into a network filter, a cosmetic filter, an
 * empty line, an unsupported line or a typed error, depending on the format and rule types in
 * ParseOptions. outcome turns each result into a short text, so each table row reads as line,
 * options, expected. The hosts-file path through hosts_line_to_filter is checked alongside. So are
 * the list splitter, trimming, and the "#" distance test that marks a line cosmetic.
 */
#include "filter_engine/filter_line.h"

#include <gtest/gtest.h>

#include <string>

#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

// The fields are format, rule types and a permissions value, which is 0 in every option set here.
constexpr ParseOptions kAll{FilterFormat::Standard, RuleTypes::All, 0};
constexpr ParseOptions kCosmeticOnly{FilterFormat::Standard, RuleTypes::CosmeticOnly, 0};
constexpr ParseOptions kHosts{FilterFormat::Hosts, RuleTypes::All, 0};

// What a line turned into, as a short text for the tables below.
std::string outcome(const ParsedLine& parsed) {
  // ParsedLine holds a NetworkFilter, a CosmeticFilter or a LineError. An error of the Network or
  // Cosmetic kind carries its own error, whose name is appended.
  if (std::holds_alternative<NetworkFilter>(parsed)) return "network";
  if (std::holds_alternative<CosmeticFilter>(parsed)) return "cosmetic";
  const LineError& e = std::get<LineError>(parsed);
  switch (e.kind) {
    case LineError::Kind::Empty: return "empty";
    case LineError::Kind::Unsupported: return "unsupported";
    case LineError::Kind::Network: return "network error " + std::string(network_filter_error_name(*e.network));
    case LineError::Kind::Cosmetic: return "cosmetic error " + std::string(cosmetic_filter_error_name(*e.cosmetic));
  }
  return "?";
}

struct LineCase {
  const char* line;
  ParseOptions options;
  const char* expected;
};

TEST(ParseFilterLine, StandardFormatClasses) {
  // In the standard format, a "#" comment needs whitespace after it, a no-break space included, so
  // "#comment" parses as a network rule. "[Adbloc" without its closing bracket is a network rule
  // too. The two "|"-anchored lines stay network rules although they hold "##". Under
  // kNetworkRulesOnly, cosmetic lines are unsupported rather than errors.
  const LineCase cases[] = {
      {"", kNetworkRulesOnly, "empty"},
      {" \t\u3000 ", kNetworkRulesOnly, "empty"},
      {"a", kNetworkRulesOnly, "unsupported"},
      {"!", kNetworkRulesOnly, "unsupported"},
      {"! comment", kNetworkRulesOnly, "unsupported"},
      {"# comment", kNetworkRulesOnly, "unsupported"},
      {"#\u00a0comment", kNetworkRulesOnly, "unsupported"},
      {"#comment", kNetworkRulesOnly, "network"},
      {"[Adblock Plus 2.0]", kNetworkRulesOnly, "unsupported"},
      {"[Adblock]", kNetworkRulesOnly, "unsupported"},
      {"[Adbloc", kNetworkRulesOnly, "network"},
      {"  ||ads.example^  ", kNetworkRulesOnly, "network"},
      {"|https://a.example/##x", kNetworkRulesOnly, "network"},
      {"@@|https://a.example/##x", kNetworkRulesOnly, "network"},
      {"||a.example^$unknown", kNetworkRulesOnly, "network error UnknownOption"},
      {"example.com##.ad", kNetworkRulesOnly, "unsupported"},
      {"example.com#@#.ad", kNetworkRulesOnly, "unsupported"},
      {"##.ad", kNetworkRulesOnly, "unsupported"},
      {"a#bcd#e", kNetworkRulesOnly, "unsupported"},       // second "#" four bytes on
      {"a#bcde#f", kNetworkRulesOnly, "network"},          // five bytes on
      {"example.com$$script", kNetworkRulesOnly, "unsupported"},
      {"example.com##.ad", kAll, "cosmetic"},
      {"example.com#$#.ad", kAll, "cosmetic error UnsupportedSyntax"},
      {"#@#.ad", kAll, "cosmetic error GenericUnhide"},
      {"/banner.gif", kAll, "network"},
      {"/banner.gif", kCosmeticOnly, "unsupported"},
      {"||a.example^", kCosmeticOnly, "unsupported"},
      {"example.com##.ad", kCosmeticOnly, "cosmetic"},
  };
  // The second argument is false here; the next test passes true and gets the raw text kept.
  for (const LineCase& c : cases) EXPECT_EQ(outcome(parse_filter_line(c.line, false, c.options)), c.expected) << c.line;
}

TEST(ParseFilterLine, NetworkRuleIsTheTrimmedLine) {
  const ParsedLine parsed = parse_filter_line("  ||ads.example^\t", true, kNetworkRulesOnly);
  ASSERT_TRUE(std::holds_alternative<NetworkFilter>(parsed));
  const NetworkFilter& f = std::get<NetworkFilter>(parsed);
  // Both the kept text and the id come from the trimmed line, so surrounding whitespace does not
  // change the id.
  EXPECT_EQ(f.raw_line, "||ads.example^");
  EXPECT_EQ(f.id, seahash("||ads.example^"));
  EXPECT_EQ(f.mask, NetworkFilterMask::HostRule);
}

TEST(ParseFilterLine, HostsFormat) {
  // Localhost entries and lines naming two hosts are skipped as unsupported. A host without a dot,
  // ending in a dot, or with a path or port is a FilterParse error. ".sub.example" is accepted,
  // but ".example" is not.
  const LineCase cases[] = {
      {"0.0.0.0 ads.example", kHosts, "network"},
      {"ads.example", kHosts, "network"},
      {"127.0.0.1\tads.example  # tracker", kHosts, "network"},
      {"# a comment", kHosts, "unsupported"},
      {"! a comment", kHosts, "unsupported"},
      {"127.0.0.1 localhost", kHosts, "unsupported"},
      {"localhost", kHosts, "unsupported"},
      {"127.0.0.1 a.example b.example", kHosts, "unsupported"},
      {"0.0.0.0 nodot", kHosts, "network error FilterParse"},
      {"0.0.0.0 trailing.example.", kHosts, "network error FilterParse"},
      {"0.0.0.0 .example", kHosts, "network error FilterParse"},
      {"0.0.0.0 .sub.example", kHosts, "network"},
      {"0.0.0.0 a.example/path", kHosts, "network error FilterParse"},
      {"0.0.0.0 a.example:80", kHosts, "network error FilterParse"},
      {"0.0.0.0 xn--a.example", kHosts, "network error Punycode"},
      {"0.0.0.0 ads.example", ParseOptions{FilterFormat::Hosts, RuleTypes::CosmeticOnly, 0}, "unsupported"},
      {"   ", kHosts, "empty"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(outcome(parse_filter_line(c.line, false, c.options)), c.expected) << c.line;
}

TEST(HostsLineToFilter, BuildsAHostRule) {
  // The host is lower-cased and converted to punycode for matching. The kept text wraps the host
  // as written in "||" and "^", and the id hashes that text.
  auto parsed = hosts_line_to_filter("Bücher.example", true);
  ASSERT_TRUE(parsed.ok());
  const NetworkFilter& f = parsed.value();
  EXPECT_TRUE(f.pattern.is_empty());
  EXPECT_EQ(f.hostname, "xn--bcher-kva.example");
  EXPECT_EQ(f.mask, NetworkFilterMask::HostRule);
  EXPECT_EQ(f.flags, 0);
  EXPECT_EQ(f.raw_line, "||Bücher.example^");
  EXPECT_EQ(f.id, seahash("||Bücher.example^"));
  EXPECT_FALSE(f.opt_domains || f.opt_not_domains || f.modifier_option || f.tag);

  auto quiet = hosts_line_to_filter("ads.example", false);
  ASSERT_TRUE(quiet.ok());
  // Without debug no text is kept, yet the id is still that of the "||host^" form.
  EXPECT_FALSE(quiet->raw_line);
  EXPECT_EQ(quiet->id, seahash("||ads.example^"));
  // The same filter as the equivalent network rule.
  auto rule = NetworkFilter::parse("||ads.example^", false);
  ASSERT_TRUE(rule.ok());
  EXPECT_EQ(quiet.value(), rule.value());
}

TEST(HostsLineToFilter, RefusesEveryForbiddenCharacter) {
  // Each listed character, space and tab included, is put inside an otherwise valid host and must
  // give FilterParse.
  for (char c : std::string("/^*!?$&(){}[]+=~`|@,'\"><:; \t")) {
    std::string host = "a.exa";
    host.push_back(c);
    host += "mple";
    auto parsed = hosts_line_to_filter(host, false);
    ASSERT_FALSE(parsed.ok()) << host;
    EXPECT_EQ(parsed.error(), NetworkFilterError::FilterParse) << host;
  }
  EXPECT_FALSE(hosts_line_to_filter("a.exa\u2003mple", false).ok());
  EXPECT_TRUE(hosts_line_to_filter("a-b_c.example", false).ok());
}

TEST(SplitListLines, KeepsBlankLinesAndDropsOneCarriageReturn) {
  using V = std::vector<std::string_view>;
  // A "\r\n" ending loses its "\r", the blank line is kept, and the final "\n" makes no empty last
  // line.
  EXPECT_EQ(split_list_lines("a\r\n\nb\n"), (V{"a", "", "b"}));
  EXPECT_EQ(split_list_lines("a\nb"), (V{"a", "b"}));
  // Only one "\r" before "\n" is dropped, and a trailing "\r" with no "\n" after it stays.
  EXPECT_EQ(split_list_lines("a\r\r\nb\r"), (V{"a\r", "b\r"}));
  EXPECT_EQ(split_list_lines("\n"), (V{""}));
  EXPECT_TRUE(split_list_lines("").empty());
}

TEST(ParseFilterLine, BytesThatAreNotUtf8AreHandledSafely) {
  // A non-UTF-8 byte alone is unsupported in the standard format and a FilterParse error as a
  // hosts line. Inside a host, it reaches the punycode conversion and fails there.
  EXPECT_EQ(outcome(parse_filter_line("\xC9", false, kNetworkRulesOnly)), "unsupported");
  EXPECT_EQ(outcome(parse_filter_line(" \xC9\xC9/ad \t", false, kNetworkRulesOnly)), "network");
  EXPECT_EQ(outcome(parse_filter_line("\xC9", false, kHosts)), "network error FilterParse");
  EXPECT_EQ(outcome(parse_filter_line("0.0.0.0 a.\xC9x", false, kHosts)), "network error Punycode");
  // Trimming removes ASCII and Unicode spaces at the ends, keeps the non-UTF-8 byte, and keeps the
  // space inside "a b".
  EXPECT_EQ(trim_list_text(" \xC9\x09 "), "\xC9");
  EXPECT_EQ(trim_list_text("\u2003a b\u3000"), "a b");
}

TEST(CosmeticMarker, SecondHashWithinFourBytesOfTheFirst) {
  EXPECT_TRUE(has_cosmetic_marker("##.ad"));
  EXPECT_TRUE(has_cosmetic_marker("a.example#@#.ad"));
  // In "x#@?$#y" the hashes sit at bytes 1 and 5, four apart, so it is a marker. In "x#1234#y"
  // they sit at 1 and 6, five apart, so it is not.
  EXPECT_TRUE(has_cosmetic_marker("x#@?$#y"));
  EXPECT_FALSE(has_cosmetic_marker("x#1234#y"));
  EXPECT_FALSE(has_cosmetic_marker("/path#frag"));
  // Only the first "#" counts.
  EXPECT_FALSE(has_cosmetic_marker("a#bcdef##g"));
}

}  // namespace
}  // namespace tessary::filter_engine
