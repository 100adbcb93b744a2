/*
 * Builds engines from rule lines through FilterSet::add_filter_list and
 * FilterEngine::from_filter_set, then reads the flatbuffer store back through engine.storage() to
 * check what the build wrote. The checks cover the eight network lists, the cosmetic tables and
 * per-list source info. They also cover how rule texts and positions are kept, which list each
 * filter goes to, and badfilter cancellation. The rest cover the token each filter is indexed
 * under and the fusion of token-less filters. Keys come from a list's filter_map_index and are
 * compared with key_of values; testing::stores_field tells fields left at their default apart from
 * written ones.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine_test_support.h"
#include "filter_engine/network_filter.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using testing::engine_of;
using testing::list_of;
using testing::raw_lines_of;
using Strings = std::vector<std::string>;

// An index key is the seahash of the token cut to its low 32 bits by the cast, so expected keys
// are made here the same way.
std::uint32_t key_of(std::string_view token) { return static_cast<std::uint32_t>(seahash(token)); }

// Copies a list's filter_map_index in stored order; callers sort their expected keys first, since
// the index is kept ascending (see FiltersSharingATokenAreAllIndexed).
std::vector<std::uint32_t> keys_of(const FilterEngine& engine, NetworkListId id) {
  const auto* index = list_of(engine, id).filter_map_index();
  return {index->begin(), index->end()};
}

TEST(EngineBuild, EmptySetHasEightEmptyListsAndEmptyCosmeticTables) {
  FilterEngine engine = FilterEngine::from_filter_set(FilterSet{}, {.fuse_tokenless_filters = true});
  const fb::EngineRoot& root = *engine.storage().root();
  // An empty FilterSet still gives one list per NetworkListId, eight in all, each with no keys and
  // no values.
  ASSERT_EQ(root.network_rules()->size(), 8u);
  for (const auto* list : *root.network_rules()) {
    EXPECT_EQ(list->filter_map_index()->size(), 0u);
    EXPECT_EQ(list->filter_map_values()->size(), 0u);
  }
  EXPECT_EQ(root.unique_domains_hashes()->size(), 0u);
  EXPECT_EQ(root.source_info()->size(), 0u);
  EXPECT_FALSE(root.debug());
  // debug() reading false is not enough, since a written false reads the same; the field must be
  // absent from the table.
  EXPECT_FALSE(testing::stores_field(root, fb::EngineRoot::VT_DEBUG));
  const fb::CosmeticFiltersTable& cosmetic = *root.cosmetic_filters();
  EXPECT_EQ(cosmetic.simple_class_rules()->size(), 0u);
  EXPECT_EQ(cosmetic.hostname_values()->size(), 0u);
  // The store's bytes must begin on an 8-byte boundary; the address modulo 8 is zero only then.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(engine.storage().data()) % 8, 0u);
}

TEST(EngineBuild, SourceInfoCountsLinesAndKeepsUnusedLinesInDebugMode) {
  FilterSet set{.debug = true, .keep_positions = true};
  // The first list splits into six lines counted from 0: two header comments, a blank, the network
  // rule at 3, a cosmetic rule that kNetworkRulesOnly does not parse, and a rule with an unknown
  // option. The final newline adds no seventh line.
  set.add_filter_list("! Title: First\n! Homepage: https://lists.example/\n\n||a.example^\n"
                      "example.com##.ad\nbad$unknownoption\n",
                      kNetworkRulesOnly);
  set.add_filter_list("||b.example^", kNetworkRulesOnly);
  FilterEngine engine = FilterEngine::from_filter_set(std::move(set), {.fuse_tokenless_filters = true});
  const auto* sources = engine.storage().root()->source_info();
  ASSERT_EQ(sources->size(), 2u);
  const fb::ListSourceInfo& first = *sources->Get(0);
  EXPECT_EQ(first.title()->str(), "First");
  EXPECT_EQ(first.homepage()->str(), "https://lists.example/");
  EXPECT_EQ(first.network_filter_count(), 1u);
  EXPECT_EQ(first.cosmetic_filter_count(), 0u);
  // Everything but the one network rule is unused, comments and the failing rule alike: 6 lines
  // minus 1 gives 5.
  EXPECT_EQ(first.unused_line_count(), 5u);
  Strings unused;
  for (const auto* s : *first.unused_lines()) unused.push_back(s->str());
  EXPECT_EQ(unused, (Strings{"! Title: First", "! Homepage: https://lists.example/", "",
                             "example.com##.ad", "bad$unknownoption"}));
  // The second list has no header, so no title string is written.
  EXPECT_EQ(sources->Get(1)->title(), nullptr);
  EXPECT_EQ(sources->Get(1)->network_filter_count(), 1u);

  // Rule text and position (list ordinal, line number) are stored.
  const auto* values = list_of(engine, NetworkListId::Filters).filter_map_values();
  ASSERT_EQ(values->size(), 2u);
  for (const auto* f : *values) {
    if (stored_rule_text(engine.storage(), *f) == "||a.example^") {
      EXPECT_EQ(f->list_index(), 0u);
      // line_index is zero-based: "||a.example^" is the fourth line of list 0.
      EXPECT_EQ(f->line_index(), 3u);
    } else {
      EXPECT_EQ(stored_rule_text(engine.storage(), *f), "||b.example^");
      EXPECT_EQ(f->list_index(), 1u);
      EXPECT_EQ(f->line_index(), 0u);
    }
    // The mask of a "||host^" rule is the default and is not stored.
    EXPECT_FALSE(testing::stores_field(*f, fb::NetworkFilterTable::VT_MASK));
    EXPECT_EQ(f->mask(), NetworkFilterMask::HostRule);
  }
}

// A "||" rule's text is rebuilt from the stored host: nothing more is kept
// for "||host^", the tail after the host otherwise (one string for every
// filter with that tail); a text that does not start with the host as
// stored is kept whole.
TEST(EngineBuild, RuleTextsAreRebuiltFromTheHost) {
  // One row per rule: which of the two optional strings the stored table must hold for its text to
  // be rebuilt.
  struct Case {
    const char* rule;
    bool whole;  // raw_line holds the text
    bool tail;   // rule_tail holds what follows the host
  };
  // Rules whose host is stored in another form than written (upper case or non-ASCII) and rules
  // with no host at all keep their whole text in raw_line.
  const Case cases[] = {
      {"||a.example^", false, false},
      {"@@||a.example^", false, false},
      {"||a.example^$third-party", false, true},
      {"@@||a.example/x$script", false, true},
      {"||a.example", true, false},
      {"||A.example^", true, false},
      {"||b\xc3\xbc" "cher.example^", true, false},
      {"/banner/*.gif", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    FilterEngine engine = engine_of({c.rule});
    // Exception rules are stored in the Exceptions list and the rest in Filters, so the list to
    // read follows the "@@" prefix.
    const fb::NetworkFilterList& list =
        list_of(engine, std::string_view(c.rule).starts_with("@@") ? NetworkListId::Exceptions
                                                                    : NetworkListId::Filters);
    ASSERT_EQ(list.filter_map_values()->size(), 1u);
    const fb::NetworkFilterTable& f = *list.filter_map_values()->Get(0);
    // Whichever strings are kept, stored_rule_text must give back the exact rule.
    EXPECT_EQ(stored_rule_text(engine.storage(), f), c.rule);
    EXPECT_EQ(f.raw_line() != nullptr, c.whole);
    EXPECT_EQ(f.rule_tail() != nullptr, c.tail);
  }
  FilterEngine shared = engine_of({"||a.example^$third-party", "||b.example^$third-party"});
  const auto* values = list_of(shared, NetworkListId::Filters).filter_map_values();
  ASSERT_EQ(values->size(), 2u);
  // Equal pointers show the two tables refer to one stored tail string rather than a copy each.
  EXPECT_EQ(values->Get(0)->rule_tail(), values->Get(1)->rule_tail());
}

// Host texts sit in one array beside the tables, each after its length in
// one or more bytes.
TEST(EngineBuild, HostTextsOfAnyLength) {
  // 200 letters plus ".example" give a 208-byte host, set beside the 9-byte "b.example" so that a
  // long and a short length are both read back.
  const std::string long_host = std::string(200, 'a') + ".example";
  FilterEngine engine = engine_of({"||" + long_host + "^", "||b.example^$third-party"});
  Strings texts = raw_lines_of(engine, NetworkListId::Filters);
  // The stored order follows the index keys, not the input, so texts are sorted before comparing.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (Strings{"||" + long_host + "^", "||b.example^$third-party"}));
  for (const auto* f : *list_of(engine, NetworkListId::Filters).filter_map_values()) {
    const std::optional<std::string_view> host = engine.storage().hostname_of(*f);
    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(*host == long_host || *host == "b.example") << *host;
  }
}

// The list management keeps rule texts without positions.
TEST(EngineBuild, PositionsOnlyWhenAskedFor) {
  // debug without keep_positions: the text is kept, but list_index and line_index are left
  // unwritten.
  FilterSet set{.debug = true, .keep_positions = false};
  set.add_filter_list("||a.example/x\n", kNetworkRulesOnly);
  FilterEngine engine = FilterEngine::from_filter_set(std::move(set), {.fuse_tokenless_filters = true});
  const fb::NetworkFilterTable& f = *list_of(engine, NetworkListId::Filters).filter_map_values()->Get(0);
  EXPECT_EQ(stored_rule_text(engine.storage(), f), "||a.example/x");
  EXPECT_FALSE(testing::stores_field(f, fb::NetworkFilterTable::VT_LIST_INDEX));
  EXPECT_FALSE(testing::stores_field(f, fb::NetworkFilterTable::VT_LINE_INDEX));
}

TEST(EngineBuild, WithoutDebugNoRuleTextsPositionsOrUnusedLines) {
  // With debug off, raw_line is null even for a "||host^" rule, and no position fields are
  // written.
  FilterEngine engine = engine_of({"! comment", "||a.example^"}, {.debug = false});
  const auto* f = list_of(engine, NetworkListId::Filters).filter_map_values()->Get(0);
  EXPECT_EQ(f->raw_line(), nullptr);
  EXPECT_FALSE(testing::stores_field(*f, fb::NetworkFilterTable::VT_LIST_INDEX));
  EXPECT_FALSE(testing::stores_field(*f, fb::NetworkFilterTable::VT_LINE_INDEX));
  // The "! comment" line is still counted as unused (count 1), though its text is not kept.
  EXPECT_EQ(engine.storage().root()->source_info()->Get(0)->unused_lines(), nullptr);
  EXPECT_EQ(engine.storage().root()->source_info()->Get(0)->unused_line_count(), 1u);
}

TEST(EngineBuild, RoutesFiltersToTheirLists) {
  struct Case {
    const char* rule;
    Strings expected_lists;  // list ids holding it, as digits
  };
  // A plain blocking rule goes to list 5, the one read as NetworkListId::Filters elsewhere. csp
  // rules go to 0 whether or not they are exceptions. "$redirect=" also lands in 5 beside 3, while
  // "$redirect-rule=" stays in 3 alone. removeparam wins over important, and redirect wins over
  // tag.
  const Case cases[] = {
      {"||a.example^$csp=script-src 'none'", {"0"}},
      {"@@||a.example^$csp=script-src 'none'", {"0"}},
      {"@@||a.example/x", {"1"}},
      {"||a.example/x$important", {"2"}},
      {"||a.example/x$redirect-rule=noop.js", {"3"}},
      {"||a.example/x$redirect=noop.js", {"3", "5"}},
      {"||a.example/x$redirect=noop.js,tag=t", {"3", "5"}},
      {"||a.example/x$removeparam=utm_source,important", {"4"}},
      {"||a.example/x", {"5"}},
      {"@@||a.example^$generichide", {"6"}},
      {"||a.example/x$tag=t", {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    FilterEngine engine = engine_of({c.rule});
    Strings found;
    // Each value pushes its list id once, so a filter stored in two lists shows up twice, as the
    // "$redirect=" rows expect.
    for (std::size_t id = 0; id < kNetworkListCount; ++id) {
      const auto* values = list_of(engine, static_cast<NetworkListId>(id)).filter_map_values();
      for (std::size_t n = 0; n < values->size(); ++n) found.push_back(std::to_string(id));
    }
    EXPECT_EQ(found, c.expected_lists);
  }
}

TEST(EngineBuild, BadFilterCancelsBeforeOrAfterAndBothLinesCount) {
  for (const Strings& lines : {Strings{"||a.example/x", "||a.example/x$badfilter", "||b.example/y"},
                               Strings{"||a.example/x$badfilter", "||a.example/x", "||b.example/y"}}) {
    FilterEngine engine = engine_of(lines);
    EXPECT_EQ(raw_lines_of(engine, NetworkListId::Filters), (Strings{"||b.example/y"}));
    // All three lines count as network filters, the cancelled rule and the badfilter line
    // included, though only "||b.example/y" is stored.
    EXPECT_EQ(engine.storage().root()->source_info()->Get(0)->network_filter_count(), 3u);
  }
}

TEST(EngineBuild, ChoosesTheRarestToken) {
  // "com" is seeded as never chosen, yet it is the only token here.
  FilterEngine only_com = engine_of({"/com/a"});
  EXPECT_EQ(keys_of(only_com, NetworkListId::Filters), std::vector<std::uint32_t>{key_of("com")});

  // A token no filter has used yet wins over the seeded "com".
  FilterEngine fresh = engine_of({"/com/zebra/a"});
  EXPECT_EQ(keys_of(fresh, NetworkListId::Filters), std::vector<std::uint32_t>{key_of("zebra")});

  // After two filters used "alpha", a third filter with "alpha" and
  // "beta" goes under "beta".
  FilterEngine counted = engine_of({"/alpha/a", "/alpha/x/a", "/alpha/beta/a"});
  std::vector<std::uint32_t> expected{key_of("alpha"), key_of("alpha"), key_of("beta")};
  // The expected keys are sorted because the index stores them ascending; the two filters under
  // "alpha" give two equal keys.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys_of(counted, NetworkListId::Filters), expected);
}

TEST(EngineBuild, DomainOptionTokens) {
  // Three domains and no other token: filed under each domain once.
  FilterEngine three = engine_of({"$script,domain=a.example|b.example|c.example"});
  std::vector<std::uint32_t> expected{key_of("a.example"), key_of("b.example"), key_of("c.example")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keys_of(three, NetworkListId::Filters), expected);
  const auto* values = list_of(three, NetworkListId::Filters).filter_map_values();
  EXPECT_EQ(values->Get(0), values->Get(1));  // one table, three entries
  EXPECT_EQ(values->Get(1), values->Get(2));
  // Each distinct domain hash is recorded once in unique_domains_hashes.
  EXPECT_EQ(three.storage().root()->unique_domains_hashes()->size(), 3u);

  // 300 domains: token 0, and not kept back for fusion (it has domains).
  std::string many = "$script,domain=";
  // Builds "d0.example|d1.example|…|d299.example", with no separator before the first entry.
  for (int i = 0; i < 300; ++i) many += (i ? "|d" : "d") + std::to_string(i) + ".example";
  FilterEngine lots = engine_of({many});
  EXPECT_EQ(keys_of(lots, NetworkListId::Filters), std::vector<std::uint32_t>{0});
  // Though the filter is not indexed under its domains, all 300 hashes are still recorded.
  EXPECT_EQ(lots.storage().root()->unique_domains_hashes()->size(), 300u);
}

TEST(EngineBuild, FusesTokenlessFiltersWithEqualMasks) {
  // "/ab" and "/cd" have no token and the same mask, so they fuse. "/ef$image" has another mask
  // and stays apart, which makes two index entries.
  FilterEngine engine = engine_of({"/ab", "/cd", "/ef$image"});
  const auto* list = &list_of(engine, NetworkListId::Filters);
  ASSERT_EQ(list->filter_map_index()->size(), 2u);
  const fb::NetworkFilterTable* fused = nullptr;
  // The fused table is the one carrying a patterns vector; the loop keeps whichever table has one.
  for (const auto* f : *list->filter_map_values())
    if (f->patterns() != nullptr) fused = f;
  ASSERT_NE(fused, nullptr);
  Strings patterns;
  for (const auto* s : *fused->patterns()) patterns.push_back(s->str());
  std::sort(patterns.begin(), patterns.end());
  EXPECT_EQ(patterns, (Strings{"/ab", "/cd"}));
  const std::string raw = stored_rule_text(engine.storage(), *fused);
  // The fused text joins the rules with " <+> " in either order.
  EXPECT_TRUE(raw == "/ab <+> /cd" || raw == "/cd <+> /ab") << raw;
  // The fused table gets no list or line index, even in debug mode.
  EXPECT_FALSE(testing::stores_field(*fused, fb::NetworkFilterTable::VT_LIST_INDEX));
  EXPECT_FALSE(testing::stores_field(*fused, fb::NetworkFilterTable::VT_LINE_INDEX));

  // Without optimizing, each keeps its own table and position.
  FilterEngine plain = engine_of({"/ab", "/cd"}, {.fuse_tokenless_filters = false});
  EXPECT_EQ(raw_lines_of(plain, NetworkListId::Filters), (Strings{"/ab", "/cd"}));

  // A "badfilter" rule cancels a token-less filter before it is fused.
  FilterEngine kept = engine_of({"/ab", "/cd", "/ab$badfilter"});
  EXPECT_EQ(raw_lines_of(kept, NetworkListId::Filters), (Strings{"/cd"}));
  FilterEngine all_cancelled = engine_of({"/ab$badfilter", "/ab", "/cd", "/cd$badfilter"});
  // Cancelling both token-less rules leaves the Filters list empty.
  EXPECT_EQ(raw_lines_of(all_cancelled, NetworkListId::Filters), (Strings{}));
}

TEST(EngineBuild, RemoveParamListIsNeverFused) {
  FilterEngine engine = engine_of({"$removeparam=a-b_c", "$removeparam=x"});
  // The two filters in the RemoveParam list keep an index entry each.
  const auto* list = &list_of(engine, NetworkListId::RemoveParam);
  EXPECT_EQ(list->filter_map_index()->size(), 2u);
}

TEST(EngineBuild, FiltersSharingATokenAreAllIndexed) {
  FilterEngine engine = engine_of({"/zebra/one", "/zebra/two", "/zebra/three"});
  // Texts come back in input order here, and is_sorted accepts runs of equal keys.
  EXPECT_EQ(raw_lines_of(engine, NetworkListId::Filters),
            (Strings{"/zebra/one", "/zebra/two", "/zebra/three"}));
  const std::vector<std::uint32_t> keys = keys_of(engine, NetworkListId::Filters);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

}  // namespace
}  // namespace tessary::filter_engine
