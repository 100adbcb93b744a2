/*
 * Tests pin the bundled starter list to exact figures: its line count and header, what
 * parse_filter_list makes of it, the shape of each rule, the rule count of each section, that the
 * filter engine reads every rule as a network filter, and the record builtin_filter_lists gives
 * for it. lines_of splits the text at newlines and fails a test when the final line has none.
 */
#include "blocking/starter_list.h"

#include <gtest/gtest.h>

#include "blocking/parse_filter_list.h"
#include "filter_engine/filter_engine.h"
#include "filter_engine/filter_line.h"

namespace tessary::blocking {
namespace {

// A trailing piece with no newline is reported and dropped; empty text gives no lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    EXPECT_NE(end, std::string_view::npos) << "every line ends with a newline";
    if (end == std::string_view::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

TEST(StarterList, HeaderLines) {
  const std::vector<std::string_view> lines = lines_of(kStarterListText);
  ASSERT_EQ(lines.size(), 385u);
  EXPECT_EQ(lines[0], "[Adblock Plus 2.0]");
  EXPECT_EQ(lines[1], "! Title: Tessary Starter Tracker List");
  EXPECT_EQ(lines[2], "! Version: 2026.08.02");
  EXPECT_EQ(lines[3], "! Last updated: 2026-08-02");
  EXPECT_EQ(lines[4], "! Expires: 7 days");
  EXPECT_TRUE(lines[5].starts_with("! Homepage: https://"));
  EXPECT_GT(kStarterListText.size(), 10'000u);
  EXPECT_LT(kStarterListText.size(), 12'000u);
}

TEST(StarterList, ParsesToItsCounts) {
  Result<ParsedFilterList> parsed = parse_filter_list(kStarterListText);
  ASSERT_TRUE(parsed.ok());
  // 276 rules plus 109 comments make all 385 lines, so the list has no blank, duplicate or
  // unsupported line.
  EXPECT_EQ(parsed->rules.size(), 276u);
  EXPECT_EQ(parsed->comments, 109u);
  EXPECT_EQ(parsed->duplicates, 0u);
  EXPECT_EQ(parsed->unsupported, 0u);

  std::size_t long_comments = 0, bare_comments = 0, blank = 0;
  for (std::string_view line : lines_of(kStarterListText)) {
    if (line == "!") ++bare_comments;
    if (line.size() >= 2 && line.starts_with('!')) ++long_comments;
    if (line.empty()) ++blank;
  }
  // 87 long comments plus 21 bare "!" lines make 108, one fewer than the 109 comments parsed: the
  // "[Adblock Plus 2.0]" header is the other one.
  EXPECT_EQ(long_comments, 87u);
  EXPECT_EQ(bare_comments, 21u);
  EXPECT_EQ(blank, 0u);
}

TEST(StarterList, RuleKinds) {
  const std::vector<std::string> rules = parse_filter_list(kStarterListText)->rules;
  std::size_t host_only = 0, host_and_path = 0, fragments = 0, exceptions = 0, third_party = 0;
  for (const std::string& rule : rules) {
    SCOPED_TRACE(rule);
    const std::size_t dollar = rule.find('$');
    // With no '$', find gives npos, substr(0, npos) keeps the whole rule and options stay empty.
    const std::string_view body = std::string_view(rule).substr(0, dollar);
    const std::string_view options =
        dollar == std::string::npos ? std::string_view() : std::string_view(rule).substr(dollar + 1);
    // Exception rules must carry a path and a domain option, and are left out of the counts below.
    if (rule.starts_with("@@||")) {
      ++exceptions;
      EXPECT_NE(body.find('/'), std::string_view::npos);
      EXPECT_TRUE(options.starts_with("script,domain=") || options.starts_with("domain="));
      continue;
    }
    if (!options.empty()) {
      EXPECT_EQ(options, "third-party");
      ++third_party;
    }
    if (rule.starts_with("/")) {
      ++fragments;
    } else {
      ASSERT_TRUE(body.starts_with("||"));
      // A host-only rule has its single '^' as its last character.
      if (body.find('/') == std::string_view::npos) {
        EXPECT_TRUE(body.ends_with('^'));
        EXPECT_EQ(body.find('^'), body.size() - 1);
        ++host_only;
      } else {
        ++host_and_path;
      }
    }
  }
  // 258 + 12 + 4 + 2 = 276, so every rule falls into exactly one kind.
  EXPECT_EQ(host_only, 258u);
  EXPECT_EQ(host_and_path, 12u);
  EXPECT_EQ(fragments, 4u);
  EXPECT_EQ(exceptions, 2u);
  EXPECT_EQ(third_party, 59u);
  // At least one exception lists several domains, joined by '|' after "domain=".
  EXPECT_TRUE(std::any_of(rules.begin(), rules.end(),
                          [](const std::string& r) { return r.starts_with("@@") && r.find('|', r.find("domain=")) != std::string::npos; }));
}

TEST(StarterList, SectionsInOrder) {
  // A section is a heading ("=" rule, name, [second line,] "=" rule) and
  // the rules after it.
  std::vector<std::size_t> counts;
  // Each "! ===" line flips in_heading, and a new count starts on the opening line; lines that do
  // not start with '!' add to the latest section.
  bool in_heading = false;
  for (std::string_view line : lines_of(kStarterListText)) {
    if (line.starts_with("! ===")) {
      if (!in_heading) counts.push_back(0);
      in_heading = !in_heading;
      continue;
    }
    if (!counts.empty() && !line.starts_with('!')) ++counts.back();
  }
  // The counts sum to 276, the full rule count, so no rule stands before the first heading.
  EXPECT_EQ(counts, (std::vector<std::size_t>{15, 5, 11, 51, 6, 21, 22, 20, 12, 25, 22, 11, 10, 8, 7, 28, 2}));
}

TEST(StarterList, EveryRuleBecomesANetworkFilter) {
  const std::vector<std::string> rules = parse_filter_list(kStarterListText)->rules;
  ASSERT_EQ(rules.size(), 276u);
  for (const std::string& rule : rules) {
    filter_engine::ParsedLine line = filter_engine::parse_filter_line(rule, false, filter_engine::kNetworkRulesOnly);
    // Every rule must come back as the NetworkFilter alternative of ParsedLine and not as any
    // other.
    EXPECT_TRUE(std::holds_alternative<filter_engine::NetworkFilter>(line)) << rule;
  }
}

TEST(StarterList, BuiltinListRecord) {
  const std::vector<FilterList> lists = builtin_filter_lists();
  ASSERT_EQ(lists.size(), 1u);
  const FilterList& list = lists.front();
  EXPECT_EQ(list.kind, FilterListKind::Bundled);
  EXPECT_EQ(list.id, "tessary-trackers");
  EXPECT_EQ(list.qualified_id, "bundled:tessary-trackers");
  EXPECT_EQ(list.title, "Tessary Starter Tracker List");
  EXPECT_EQ(list.text, kStarterListText);
  // The hash is taken from the bundled text itself, and rule_count agrees with the 276 rules that
  // parse_filter_list finds.
  EXPECT_EQ(list.sha256_hex, list_text_sha256_hex(kStarterListText));
  EXPECT_EQ(list.sha256_hex.size(), 64u);
  EXPECT_FALSE(list.origin.has_value());
  EXPECT_EQ(list.rule_count, 276u);
  EXPECT_TRUE(list.enabled);
}

TEST(FilterList, Sha256AndKindTexts) {
  // Known SHA-256 digests, in lowercase hexadecimal of 64 characters.
  EXPECT_EQ(list_text_sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(list_text_sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(filter_list_kind_text(FilterListKind::Bundled), "bundled");
  EXPECT_EQ(filter_list_kind_text(FilterListKind::Subscription), "subscription");
  EXPECT_EQ(filter_list_kind_text(FilterListKind::LocalFile), "local file");
}

}  // namespace
}  // namespace tessary::blocking
