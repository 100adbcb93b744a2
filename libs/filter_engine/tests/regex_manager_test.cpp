#include "filter_engine/regex_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <span>

#include "filter_engine/network_filter.h"

namespace tessary::filter_engine {
namespace {

using Mask = NetworkFilterMask;
using namespace std::chrono_literals;

TEST(RegexTranslation, PatternToExpression) {
  struct Case {
    const char* pattern;
    bool left;
    bool right;
    const char* expected;
  };
  const Case cases[] = {
      {"/ads/*.gif", false, false, R"(/ads/.*\.gif)"},
      {"a|b$c+d?e{1}(f)[g]", false, false, R"(a\|b\$c\+d\?e\{1\}\(f\)\[g\])"},
      {"/collect^v", false, false, R"(/collect(?:[^\w\d\._%-])v)"},
      {"/collect^", false, false, R"(/collect(?:[^\w\d\._%-]|$))"},
      {"ads^", true, true, R"(^ads(?:[^\w\d\._%-]|$)$)"},
      {"ads", true, false, "^ads"},
      {"ads", false, true, "ads$"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translate_filter_pattern(c.pattern, {.left_anchor = c.left, .right_anchor = c.right}), c.expected) << c.pattern;
}

TEST(RegexTranslation, CompiledForms) {
  auto compile = [](std::vector<std::string_view> pattern, bool complete) {
    return compile_filter_regex(pattern, {.complete_regex = complete});
  };
  EXPECT_EQ(compile({}, false).kind(), CompiledRegex::Kind::MatchAll);
  EXPECT_EQ(compile({"a*", ""}, false).kind(), CompiledRegex::Kind::MatchAll);
  EXPECT_EQ(compile({"/(unclosed/"}, true).kind(), CompiledRegex::Kind::Failed);
  // Backreferences have no linear-time form and are refused.
  EXPECT_EQ(compile({R"(/(a)\1/)"}, true).kind(), CompiledRegex::Kind::Failed);

  CompiledRegex complete = compile({R"(/^https:\/\/x\.example\:8080\/a+$/)"}, true);
  ASSERT_EQ(complete.kind(), CompiledRegex::Kind::One);
  EXPECT_TRUE(complete.matches("https://x.example:8080/aaa"));
  EXPECT_FALSE(complete.matches("https://x.example:8080/b"));

  CompiledRegex set = compile({"/one^", "/two*x\\d"}, false);
  ASSERT_EQ(set.kind(), CompiledRegex::Kind::Set);
  EXPECT_TRUE(set.matches("https://x.example/one?"));
  EXPECT_TRUE(set.matches("https://x.example/two/x1"));
  EXPECT_FALSE(set.matches("https://x.example/two/xd"));

  // Patterns of text, "*" and "^" only are matched without the engine.
  set = compile({"/one^", "/two*x"}, false);
  ASSERT_EQ(set.kind(), CompiledRegex::Kind::Plain);
  EXPECT_TRUE(set.matches("https://x.example/one?"));
  EXPECT_TRUE(set.matches("https://x.example/two/x"));
  EXPECT_FALSE(set.matches("https://x.example/onex"));
}

// The plain matcher answers as the translated expression does, on text it
// takes and on text it hands to the expression (non-ASCII, line feeds).
TEST(RegexTranslation, PlainPatternsMatchAsTheirExpressions) {
  const char* patterns[] = {"/ads/*.gif", "/collect^v", "/collect^", "ads^", "^ad^", "a*b*c",
                            "/x^*^y", ".com/*=bt1z", "*", "^", "a^*", "/p?q=1|2", "x.y$z"};
  const char* texts[] = {"", "https://h.example/ads/a.gif", "https://h.example/ads/a.gifx",
                         "https://h.example/collect?v=1", "https://h.example/collect/v",
                         "https://h.example/collect", "https://h.example/collect_", "ads", "ads/", "ads.",
                         "x/ad/y", "/ad?", "abc", "xaxbxcx", "acb", "/x/ /y", "/x//y", "/x/y",
                         "https://a.com/q=bt1z", "/p?q=1|2", "x.y$z", "https://h/\xc3\xa9/ads/a.gif",
                         "https://h/ads/\n.gif", "https://h/collect\xc3\xa9v", "ads\xc3\xa9"};
  for (const char* pattern : patterns) {
    for (int anchors = 0; anchors < 4; ++anchors) {
      const PatternForm form{.left_anchor = (anchors & 1) != 0, .right_anchor = (anchors & 2) != 0};
      const std::string_view strings[] = {pattern};
      CompiledRegex plain = compile_filter_regex(strings, form);
      ASSERT_EQ(plain.kind(), CompiledRegex::Kind::Plain) << pattern;
      const std::string expression[] = {translate_filter_pattern(pattern, form)};
      CompiledRegex engine = CompiledRegex::build(expression);
      for (const char* text : texts)
        EXPECT_EQ(plain.matches(text), engine.matches(text))
            << pattern << " anchors " << anchors << " on " << text;
    }
  }
}

// Whether `set` matches each text exactly when one of `members`, each
// compiled alone, does.
void expect_matches_as_members_alone(std::span<const std::string_view> members,
                                     std::span<const std::string_view> texts) {
  const CompiledRegex set = compile_filter_regex(members, {.complete_regex = true});
  std::vector<CompiledRegex> alone;
  std::string trace;
  for (std::string_view m : members) {
    const std::string_view one[] = {m};
    alone.push_back(compile_filter_regex(one, {.complete_regex = true}));
    (trace += m) += " ";
  }
  for (std::string_view text : texts) {
    bool expected = false;
    for (const CompiledRegex& m : alone) expected = expected || m.matches(text);
    EXPECT_EQ(set.matches(text), expected) << trace << "on " << text;
  }
}

// Rules whose expressions do not build (lookarounds, back-references, bad
// syntax, repetitions over the limit) are fused with rules whose
// expressions do. Whatever a set holds, it matches a text exactly when one
// of its members, compiled alone, does.
TEST(RegexTranslation, ASetMatchesAsItsMembersAlone) {
  const std::string_view pool[] = {
      "/trackme/", R"(/\/px\.gif/)", "/^https:/", "/ads(?=x)/", "/(?<=a)ads/", "/(?!x)ads/", R"(/(a)\1/)",
      "/ads(/",    "/ads)/",        "/(((x{100}){100}){100})/",
  };
  const std::string_view texts[] = {"https://x.example/trackme", "http://x.example/px.gif", "https://x.example/adsx",
                                    "http://x.example/aads",     "http://x.example/aa"};
  for (std::size_t i = 3; i < std::size(pool); ++i) {
    const std::string_view one[] = {pool[i]};
    EXPECT_EQ(compile_filter_regex(one, {.complete_regex = true}).kind(), CompiledRegex::Kind::Failed) << pool[i];
  }
  // Every pair and every triple of the pool.
  const std::size_t n = std::size(pool);
  for (unsigned chosen = 0; chosen < (1u << n); ++chosen) {
    const int size = std::popcount(chosen);
    if (size != 2 && size != 3) continue;
    std::vector<std::string_view> members;
    for (std::size_t i = 0; i < n; ++i)
      if ((chosen & (1u << i)) != 0) members.push_back(pool[i]);
    expect_matches_as_members_alone(members, texts);
  }
  // Only failing members: the failed form.
  const std::string_view bad[] = {"/ads(?=x)/", "/ads(/"};
  EXPECT_EQ(compile_filter_regex(bad, {.complete_regex = true}).kind(), CompiledRegex::Kind::Failed);
}

// Programs over the size limit: one too large alone never matches; two that
// build alone but not together in one program are matched one by one.
TEST(RegexTranslation, ASetOverTheSizeLimitMatchesAsItsMembersAlone) {
  const std::string long_text = "https://x.example/" + std::string(200, 'a') + "2";
  const std::string_view texts[] = {"https://x.example/trackme", "https://x.example/aa", long_text};
  const std::string_view too_large[] = {R"(/\pL{500}/)"};
  EXPECT_EQ(compile_filter_regex(too_large, {.complete_regex = true}).kind(), CompiledRegex::Kind::Failed);
  const std::string_view large[] = {R"(/\pL{140}2/)"};
  EXPECT_TRUE(compile_filter_regex(large, {.complete_regex = true}).matches(long_text));

  // A set that does not compile is matched member by member, each built
  // alone: the one too large alone is left out, the others match.
  const std::string_view with_too_large[] = {"/trackme/", R"(/\pL{500}/)", "/ads(?=x)/"};
  EXPECT_EQ(compile_filter_regex(with_too_large, {.complete_regex = true}).kind(), CompiledRegex::Kind::Members);
  expect_matches_as_members_alone(with_too_large, texts);
  const std::string_view with_large[] = {"/trackme/", R"(/\pL{140}2/)", "/ads(?=x)/"};
  EXPECT_EQ(compile_filter_regex(with_large, {.complete_regex = true}).kind(), CompiledRegex::Kind::Members);
  expect_matches_as_members_alone(with_large, texts);
}

TEST(RegexManager, CachesCompiledFormsAndReleasesUnusedOnes) {
  const auto t0 = RegexManager::Clock::time_point{} + 1000s;
  RegexManager manager(t0, t0);
  const std::vector<std::string_view> pattern{"/ad*x"};
  const std::uint32_t regex = Mask::IsRegex;

  EXPECT_TRUE(manager.matches(0, pattern, 1, "no regex bit: always true", 0));
  EXPECT_EQ(manager.compile_count(), 0u);

  EXPECT_TRUE(manager.matches(regex, pattern, 1, "https://h/ad/x", 0));
  EXPECT_FALSE(manager.matches(regex, pattern, 1, "https://h/ad/x", 12));  // from the offset
  EXPECT_EQ(manager.compile_count(), 1u);
  EXPECT_EQ(manager.find(1)->use_count, 2u);

  // Within the cleanup interval nothing is released.
  manager.update_time_to(t0 + 20s);
  EXPECT_TRUE(manager.find(1)->compiled.has_value());
  // Past the interval, but used less than 180 s ago: kept.
  manager.update_time_to(t0 + 100s);
  EXPECT_TRUE(manager.find(1)->compiled.has_value());
  // 180 s unused at a cleanup: the compiled form goes, the entry stays.
  manager.update_time_to(t0 + 200s);
  ASSERT_NE(manager.find(1), nullptr);
  EXPECT_FALSE(manager.find(1)->compiled.has_value());
  EXPECT_EQ(manager.find(1)->use_count, 2u);
  // The next use compiles again.
  EXPECT_TRUE(manager.matches(regex, pattern, 1, "https://h/ad/x", 0));
  EXPECT_EQ(manager.compile_count(), 2u);
  // A clock that went backwards triggers no cleanup.
  manager.update_time_to(t0);
  EXPECT_TRUE(manager.find(1)->compiled.has_value());
}

TEST(RegexManager, AFailedExpressionIsCachedAndNeverMatches) {
  const auto t0 = RegexManager::Clock::time_point{} + 1000s;
  RegexManager manager(t0, t0);
  const std::vector<std::string_view> bad{"/a(b/"};
  const std::uint32_t complete = Mask::IsCompleteRegex;
  EXPECT_FALSE(manager.matches(complete, bad, 7, "https://h/a(b", 0));
  EXPECT_FALSE(manager.matches(complete, bad, 7, "https://h/ab", 0));
  EXPECT_EQ(manager.compile_count(), 1u);
}

}  // namespace
}  // namespace tessary::filter_engine
