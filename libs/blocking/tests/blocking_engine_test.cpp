/*
 * Checks build_filter_engine against the built-in list and small extra lists. The tests cover the
 * four counters of EngineStats, the debug flag of the engine's storage, and an error from the
 * first failing list or user rule, which names the list in its diagnostics. list_of builds a
 * subscription record whose title, digest and rule_count stay at their defaults.
 */
#include "blocking/blocking_engine.h"

#include <gtest/gtest.h>

#include "blocking/starter_list.h"

namespace tessary::blocking {
namespace {

FilterList list_of(std::string text, bool enabled = true) {
  FilterList list;
  list.kind = FilterListKind::Subscription;
  list.id = "extra";
  list.qualified_id = "subscription:extra";
  list.text = std::move(text);
  list.enabled = enabled;
  return list;
}

TEST(BuildFilterEngine, StarterListCounters) {
  Result<BlockingEngine> built = build_filter_engine(builtin_filter_lists(), {}, {});
  ASSERT_TRUE(built.ok());
  // With only the starter list, the rule counter must equal the starter list's accepted rules, and
  // the last two counters stay at zero.
  EXPECT_EQ(built->stats, (EngineStats{1, 276, 0, 0}));
  // Debug mode: every stored filter keeps its rule text.
  EXPECT_TRUE(built->engine.storage().debug());
}

TEST(BuildFilterEngine, ListsCustomAndAllowRules) {
  std::vector<FilterList> lists = builtin_filter_lists();
  lists.push_back(list_of("! nothing but comments\n"));
  lists.push_back(list_of("||not.loaded^\n", false));
  Result<BlockingEngine> built =
      build_filter_engine(lists, {"||custom.example^", " ", "||custom.example^"}, {"||allowed.example^", "@@||b.example^"});
  ASSERT_TRUE(built.ok());
  // The enabled comment-only list raises the list counter to 2, while the disabled list adds
  // nothing. For custom rules, the blank entry is skipped and the repeat is dropped as a
  // duplicate, leaving 1. For allow rules, "||allowed.example^" gains "@@" and the other already
  // has it, giving 2.
  EXPECT_EQ(built->stats, (EngineStats{2, 276, 1, 2}));
}

TEST(BuildFilterEngine, AFailingListStopsTheBuildAndIsNamed) {
  std::vector<FilterList> lists = builtin_filter_lists();
  // 9,001 bytes exceed the 8,192-byte limit. Because the line starts with "/", it goes through the
  // cosmetic check before the length check, and it is the list's first candidate, which is why
  // rule_index is "0".
  lists.push_back(list_of("/" + std::string(9000, 'x') + "\n"));
  Result<BlockingEngine> built = build_filter_engine(lists, {}, {});
  ASSERT_FALSE(built.ok());
  EXPECT_EQ(built.error().code, ErrorCode::FilterListRejected);
  EXPECT_EQ(built.error().message, "The filter list contains an oversized rule.");
  EXPECT_EQ(built.error().diagnostics.at("list_id"), "subscription:extra");
  // list_source is the kind's text from filter_list_kind_text.
  EXPECT_EQ(built.error().diagnostics.at("list_source"), "subscription");
  EXPECT_EQ(built.error().diagnostics.at("rule_index"), "0");

  // Errors of custom or allow rules carry no list names.
  Result<BlockingEngine> custom = build_filter_engine({}, {std::string(9000, 'x')}, {});
  ASSERT_FALSE(custom.ok());
  EXPECT_EQ(custom.error().message, "A custom rule is too long to compile.");
  EXPECT_EQ(custom.error().diagnostics.count("list_id"), 0u);
}

}  // namespace
}  // namespace tessary::blocking
