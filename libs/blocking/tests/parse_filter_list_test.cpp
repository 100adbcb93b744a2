/*
 * Tests fix how parse_filter_list sorts text lines into comments, rules, unsupported lines and
 * duplicates, and how it and compile_user_rules reject input past the byte and rule limits.
 * parsed_ok unwraps a parse that must succeed, and expect_rejected checks the shape shared by
 * every rejection error.
 */
#include "blocking/parse_filter_list.h"

#include <gtest/gtest.h>

namespace tessary::blocking {
namespace {

using Strings = std::vector<std::string>;

// On failure it records the error message and still returns an empty list, so the calling test
// runs on instead of stopping.
ParsedFilterList parsed_ok(std::string_view text) {
  Result<ParsedFilterList> parsed = parse_filter_list(text);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
  return parsed.ok() ? std::move(parsed).value() : ParsedFilterList{};
}

// Every rejection has the same code, warning severity, no retry and one recommended action; only
// the message and diagnostics differ from case to case.
void expect_rejected(const CoreError& error, std::string_view message,
                     const std::map<std::string, std::string>& diagnostics) {
  EXPECT_EQ(error.code, ErrorCode::FilterListRejected);
  EXPECT_EQ(error.severity, Severity::Warning);
  EXPECT_FALSE(error.retryable);
  EXPECT_EQ(error.recommended_action, "Remove or replace the filter list. Check its source and size.");
  EXPECT_EQ(error.message, message);
  EXPECT_EQ(error.diagnostics, diagnostics);
}

TEST(ParseFilterList, LineClasses) {
  struct Case {
    const char* line;
    const char* kind;  // "comment", "rule", "unsupported", "none"
  };
  const Case cases[] = {
      {"", "none"},
      {"   \t ", "none"},
      {"a", "comment"},
      {"!", "comment"},
      {"#", "comment"},
      {"[", "comment"},
      {"! Title: x", "comment"},
      {"# a hosts-style comment", "comment"},
      {"#\xe3\x80\x80wide space", "comment"},
      {"#tracker", "rule"},
      {"[Adblock Plus 2.0]", "comment"},
      {"[Adblock", "comment"},
      {"[anything]", "comment"},
      {"[not closed", "rule"},
      {"example.com##.ad", "unsupported"},
      {"example.com#@#.ad", "unsupported"},
      {"a#bcd#e", "unsupported"},
      {"a#bcde#f", "rule"},
      {"||example.com^##x", "rule"},
      {"@@||example.com^#@#x", "rule"},
      {"example.com$$script[src]", "unsupported"},
      {"  ||ads.example^  ", "rule"},
      {"\xc3\xa9", "rule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedFilterList p = parsed_ok(std::string(c.line) + "\n");
    // Each case is a single line, so at most one count is set; the checks run in order: one
    // comment, then any rule, then exactly one unsupported line, else "none".
    const std::string kind = p.comments == 1      ? "comment"
                             : !p.rules.empty()   ? "rule"
                             : p.unsupported == 1 ? "unsupported"
                                                  : "none";
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(ParseFilterList, DuplicatesLineEndsAndTrimming) {
  // Traced: the CRLF and the trailing spaces are stripped, so the second "||a.example^" is
  // duplicate 1; the second "##.x" is duplicate 2 and not a second unsupported line; the blank
  // line counts as nothing; the last line is kept without a newline.
  const ParsedFilterList p =
      parsed_ok("||a.example^\r\n||a.example^   \n! c\n\n##.x\n##.x\n||b.example^\r\n||c.example^");
  EXPECT_EQ(p.rules, (Strings{"||a.example^", "||b.example^", "||c.example^"}));
  EXPECT_EQ(p.duplicates, 2u);
  EXPECT_EQ(p.unsupported, 1u);
  EXPECT_EQ(p.comments, 1u);
}

TEST(ParseFilterList, SizeLimit) {
  // kMaxListBytes newlines pass and one byte more is refused; the diagnostics give that limit as
  // 10485760 bytes (10 MiB).
  std::string text(kMaxListBytes, '\n');
  EXPECT_TRUE(parse_filter_list(text).ok());
  text.push_back('\n');
  Result<ParsedFilterList> parsed = parse_filter_list(text);
  ASSERT_FALSE(parsed.ok());
  expect_rejected(parsed.error(), "The filter list is too large to load.",
                  {{"actual_bytes", "10485761"}, {"limit_bytes", "10485760"}});
}

TEST(ParseFilterList, OversizedRuleNamesItsCandidateIndex) {
  std::string text = "! comment\n||a.example^\n\n##.unsupported\n||a.example^\n! more\n";
  // The rule index counts lines that are neither blank nor comments, duplicates and unsupported
  // lines included: "||a.example^" 0, "##.unsupported" 1, the duplicate 2, this long rule 3.
  text += "/" + std::string(8191, 'x') + "\n";  // 8,192 bytes: allowed
  EXPECT_TRUE(parse_filter_list(text).ok());
  // Dropping the newline and appending "x\n" grows the rule by exactly one byte.
  text.pop_back();
  text += "x\n";  // 8,193 bytes
  Result<ParsedFilterList> parsed = parse_filter_list(text);
  ASSERT_FALSE(parsed.ok());
  expect_rejected(parsed.error(), "The filter list contains an oversized rule.",
                  {{"actual_bytes", "8193"}, {"limit_bytes", "8192"}, {"rule_index", "3"}});
}

TEST(ParseFilterList, RuleCountLimitCountsDuplicatesAndUnsupportedLines) {
  std::string text;
  text.reserve(5 * (kMaxRules + 1));
  // kMaxRules identical lines leave one rule and kMaxRules - 1 duplicates; one added unsupported
  // line then makes kMaxRules + 1 candidates, which is refused.
  for (std::uint64_t i = 0; i < kMaxRules; ++i) text += "||a^\n";
  const ParsedFilterList p = parsed_ok(text);
  EXPECT_EQ(p.rules.size(), 1u);
  EXPECT_EQ(p.duplicates, kMaxRules - 1);
  text += "a##b\n";
  Result<ParsedFilterList> parsed = parse_filter_list(text);
  ASSERT_FALSE(parsed.ok());
  expect_rejected(parsed.error(), "The filter list contains too many rules.",
                  {{"limit_rules", "600000"}});
}

TEST(CompileUserRules, AllowPrefixBlanksAndComments) {
  // Allow rules gain "@@" unless they already start with it, so "@" becomes "@@@"; the blank entry
  // is dropped, and "x\n||c.example^" yields two rules of which only the first is prefixed.
  auto allow = compile_user_rules({"||a.example^", "@@||b.example^", "@", " ", "x\n||c.example^"},
                                  UserRules::Allow);
  ASSERT_TRUE(allow.ok());
  EXPECT_EQ(*allow, (Strings{"@@||a.example^", "@@||b.example^", "@@@", "@@x", "||c.example^"}));

  // Custom rules drop blanks, comments and repeated entries, leaving one rule from five inputs.
  auto custom = compile_user_rules({"", "  ", "! just a comment", "||a.example^", "||a.example^"},
                                   UserRules::Custom);
  ASSERT_TRUE(custom.ok());
  EXPECT_EQ(*custom, (Strings{"||a.example^"}));
}

TEST(CompileUserRules, Limits) {
  // The surrounding spaces are trimmed before measuring: 8,195 bytes in, 8,193 reported.
  auto too_long = compile_user_rules({" " + std::string(8193, 'x') + " "}, UserRules::Custom);
  ASSERT_FALSE(too_long.ok());
  expect_rejected(too_long.error(), "A custom rule is too long to compile.",
                  {{"actual_bytes", "8193"}, {"limit_bytes", "8192"}});

  // kMaxRules + 1 empty entries are refused although each is blank, so the count is checked
  // against the entries given; kMaxRules of them pass.
  std::vector<std::string> many(kMaxRules + 1);
  auto too_many = compile_user_rules(many, UserRules::Allow);
  ASSERT_FALSE(too_many.ok());
  expect_rejected(too_many.error(), "There are too many allow rules to load.", {{"limit_rules", "600000"}});
  many.pop_back();
  EXPECT_TRUE(compile_user_rules(many, UserRules::Allow).ok());
}

}  // namespace
}  // namespace tessary::blocking
