/*
 * Tests the cosmetic filter pipeline from text to storage. A filter line goes through
 * CosmeticFilter::parse, then CosmeticCacheBuilder::add sorts it into bins, and
 * write_cosmetic_filters turns those bins into a verified fb::CosmeticFiltersTable flatbuffer.
 * Site names are kept only as seahash values, so each expectation hashes the same strings. The
 * parse tests also cover the selector-key and scriptlet-argument helpers. Parse calls pass false
 * and 0 as the last two arguments unless a test checks those values.
 */
#include "filter_engine/cosmetic_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "filter_engine/internal/cosmetic_writer.h"
#include "filter_engine/engine_store_generated.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

// Parses with false and permission 0 and records a non-fatal failure that names the line and the
// error. On failure it returns a default CosmeticFilter, so the test keeps running and later
// comparisons fail instead of the test aborting on value().
CosmeticFilter parse_ok(std::string_view line) {
  auto parsed = CosmeticFilter::parse(line, false, 0);
  EXPECT_TRUE(parsed.ok()) << line << ": " << cosmetic_filter_error_name(parsed.error());
  return parsed.ok() ? parsed.value() : CosmeticFilter{};
}

using Hashes = std::optional<std::vector<std::uint64_t>>;
// Builds the expected form of a site list: the seahash of each name, sorted ascending and wrapped
// in an optional, to match the type of the hostname and entity fields.
Hashes hashes(std::vector<std::string> names) {
  std::vector<std::uint64_t> out;
  for (const std::string& n : names) out.push_back(seahash(n));
  std::sort(out.begin(), out.end());
  return out;
}

// The line mixes a plain host, a negated host (leading ~, with a space after the comma), an entity
// ("shop.*" is stored as "shop"), a negated entity and a /re/ entry. The /re/ entry lands in none
// of the four lists, and the line still parses, although a list made only of /re/ is rejected in
// Rejections.
TEST(CosmeticParse, SiteListsAndKinds) {
  const CosmeticFilter hide = parse_ok("a.example, ~b.example,shop.*,~tracker.*,/re/##.banner");
  EXPECT_EQ(hide.hostnames, hashes({"a.example"}));
  EXPECT_EQ(hide.not_hostnames, hashes({"b.example"}));
  EXPECT_EQ(hide.entities, hashes({"shop"}));
  EXPECT_EQ(hide.not_entities, hashes({"tracker"}));
  EXPECT_EQ(hide.plain_css_selector(), ".banner");
  EXPECT_EQ(hide.mask, 0);

  const CosmeticFilter unhide = parse_ok("a.example#@#div.ad > span");
  EXPECT_TRUE(unhide.is_unhide());
  EXPECT_EQ(unhide.plain_css_selector(), "div.ad > span");

  // A non-ASCII site name is hashed in its ASCII form.
  EXPECT_EQ(parse_ok("bücher.example##.x").hostnames, hashes({"xn--bcher-kva.example"}));
  // A line with nothing before the separator is generic. The #?# separator sets the Procedural
  // mask instead of 0.
  EXPECT_EQ(parse_ok("##.generic").plain_css_selector(), ".generic");
  EXPECT_EQ(parse_ok("#?#.generic").mask, CosmeticFilterMask::Procedural);
}

// Passes true and permission 3 to check that the permission is stored. The scriptlet text is kept
// without its +js( ) wrapper, and the whole line is kept verbatim in raw_line.
TEST(CosmeticParse, ScriptInjection) {
  auto parsed = CosmeticFilter::parse("a.example##+js(set-constant, ads, false)", true, 3);
  ASSERT_TRUE(parsed.ok());
  EXPECT_TRUE(parsed->is_script_inject());
  EXPECT_EQ(parsed->permission, 3);
  EXPECT_EQ(parsed->selector.at(0).arg, "set-constant, ads, false");
  EXPECT_EQ(parsed->raw_line, "a.example##+js(set-constant, ads, false)");
  // A script injection has no plain CSS selector, so the optional is empty.
  EXPECT_FALSE(parsed->plain_css_selector());
}

// Actions come from either the :name(arg) suffix or a { ... } block. In a block, "remove: true"
// becomes Remove with an empty arg, and any other block text becomes a Style whose arg is the text
// inside the braces.
TEST(CosmeticParse, Actions) {
  using K = CosmeticFilterAction::Kind;
  struct Case {
    const char* line;
    K kind;
    const char* arg;
    const char* selector;
  };
  const Case cases[] = {
      {"a.example##.ad:style(display: none !important)", K::Style, "display: none !important", ".ad"},
      {"a.example##.ad:remove()", K::Remove, "", ".ad"},
      {"a.example##.ad:remove-attr(onclick)", K::RemoveAttr, "onclick", ".ad"},
      {"a.example##.ad:remove-class(sticky)", K::RemoveClass, "sticky", ".ad"},
      {"a.example##.ad { remove: true; }", K::Remove, "", ".ad"},
      {"a.example##.ad {color: red}", K::Style, "color: red", ".ad"},
  };
  for (const Case& c : cases) {
    const CosmeticFilter f = parse_ok(c.line);
    ASSERT_TRUE(f.action) << c.line;
    EXPECT_EQ(f.action->kind, c.kind) << c.line;
    EXPECT_EQ(f.action->arg, c.arg) << c.line;
    EXPECT_EQ(f.selector.at(0).arg, c.selector) << c.line;
  }
  // procedural_json writes "arg" for an action only when the argument is non-empty, as the
  // remove() case shows.
  EXPECT_EQ(parse_ok("a.example##.ad:remove-attr(x)").procedural_json(),
            R"({"selector":[{"type":"css-selector","arg":".ad"}],"action":{"type":"remove-attr","arg":"x"}})");
  EXPECT_EQ(parse_ok("a.example##.ad:remove()").procedural_json(),
            R"({"selector":[{"type":"css-selector","arg":".ad"}],"action":{"type":"remove"}})");
}

// Each line must fail with exactly the listed error. The errors are compared through
// cosmetic_filter_error_name, so a mismatch prints readable names. Quoted and /regex/ arguments to
// remove-attr and remove-class are rejected, as are a generic unhide, a generic rule that is not
// plain CSS, and an unhide with negated sites.
TEST(CosmeticParse, Rejections) {
  using E = CosmeticFilterError;
  struct Case {
    const char* line;
    E error;
  };
  const Case cases[] = {
      {"a.example#$#.ad", E::UnsupportedSyntax},
      {"a.example#%#.ad", E::UnsupportedSyntax},
      {"a.example#.ad", E::UnsupportedSyntax},
      {"#@#.ad", E::GenericUnhide},
      {"[$domain=a.example]##.ad", E::InvalidSiteList},
      {"/re/##.ad", E::UnsupportedSiteList},
      {"a.example##", E::EmptySelector},
      {"a.example##  ", E::EmptySelector},
      {"a.example##^script:has-text(ad)", E::HtmlFiltering},
      {"##+js(noop)", E::ScriptletWithoutSites},
      {"a.example##+js()", E::InvalidScriptletArgs},
      {"a.example##+js(noop", E::InvalidScriptletArgs},
      {"a.example##.ad:remove-attr(\"x\")", E::UnsupportedActionArgument},
      {"a.example##.ad:remove-class('x')", E::UnsupportedActionArgument},
      {"a.example##.ad:remove-attr(/x/)", E::UnsupportedActionArgument},
      {"a.example##:remove()", E::EmptySelector},
      {"##.ad:style(color: red)", E::GenericNotPlain},
      {"~a.example#@#.ad", E::UnhideWithNegatedSites},
  };
  for (const Case& c : cases) {
    auto parsed = CosmeticFilter::parse(c.line, false, 0);
    ASSERT_FALSE(parsed.ok()) << c.line;
    EXPECT_EQ(cosmetic_filter_error_name(parsed.error()), cosmetic_filter_error_name(c.error)) << c.line;
  }
  // ASCII site names are hashed as written, without conversion.
  EXPECT_TRUE(CosmeticFilter::parse("xn--a.example##.ad", false, 0).ok());
}

// Returns the leading class or id token with CSS escapes decoded. "\\:" becomes ":", the hex
// escape "\\31 " becomes "1" (the space ends the escape), and "\\41" becomes "A". The key stops at
// a combinator space or a pseudo-class colon. It is nullopt when the selector starts with a tag,
// when the name after the prefix is empty, or when the input is empty.
TEST(KeyFromSelector, ClassAndIdKeys) {
  EXPECT_EQ(key_from_selector(".ad-banner_1 > a"), ".ad-banner_1");
  EXPECT_EQ(key_from_selector("#top:hover"), "#top");
  EXPECT_EQ(key_from_selector(".a\\:b"), ".a:b");
  EXPECT_EQ(key_from_selector("#\\31 23"), "#123");
  EXPECT_EQ(key_from_selector(".\\41x"), ".Ax");
  EXPECT_EQ(key_from_selector("div.ad"), std::nullopt);
  EXPECT_EQ(key_from_selector(". x"), std::nullopt);
  EXPECT_EQ(key_from_selector(""), std::nullopt);
}

// Splits only at commas without a preceding backslash, then trims each part and drops the escape.
// An empty first argument gives nullopt rather than a list.
TEST(ScriptletArgs, SplitsAtUnescapedCommas) {
  EXPECT_EQ(parse_scriptlet_args("name, a\\,b ,c"), (std::vector<std::string>{"name", "a,b", "c"}));
  EXPECT_EQ(parse_scriptlet_args("name"), (std::vector<std::string>{"name"}));
  EXPECT_EQ(parse_scriptlet_args(" , x"), std::nullopt);
}

// Generic rules are binned by shape. A bare .class or #id goes into a simple set without its
// prefix. A longer selector is filed under its escape-decoded key, so ".\\31 x" goes under "1x"
// while the full selector is kept. Anything else goes to the misc set, where the duplicate
// "div.ad" collapses.
TEST(CosmeticCacheBuilder, SortsGenericRulesIntoBins) {
  CosmeticCacheBuilder b;
  EXPECT_TRUE(b.empty());
  for (const char* line : {"##.banner", "##.banner div", "###top", "###top > a", "##div.ad", "##div.ad", "##.\\31 x"})
    b.add(parse_ok(line));
  EXPECT_EQ(b.simple_class_rules, (std::set<std::string>{"banner"}));
  EXPECT_EQ(b.simple_id_rules, (std::set<std::string>{"top"}));
  EXPECT_EQ(b.misc_generic_selectors, (std::set<std::string>{"div.ad"}));
  EXPECT_EQ(b.complex_class_rules.at("banner"), (std::vector<std::string>{".banner div"}));
  EXPECT_EQ(b.complex_class_rules.at("1x"), (std::vector<std::string>{".\\31 x"}));
  EXPECT_EQ(b.complex_id_rules.at("top"), (std::vector<std::string>{"#top > a"}));
  EXPECT_FALSE(b.empty());
}

// Each listed site gets the rule's own kind, and each negated site gets the opposite kind in
// hostname_rules: hide becomes unhide, a procedural action becomes an exception, and an injection
// becomes an uninject. A rule whose sites are all negated is also kept as a generic rule.
TEST(CosmeticCacheBuilder, StoresSiteRulesPerSiteWithOppositeKindsForNegatedSites) {
  CosmeticCacheBuilder b;
  b.add(parse_ok("a.example,~b.example##.ad"));
  b.add(parse_ok("~c.example##.promo"));
  b.add(parse_ok("a.example#@#.keep"));
  b.add(parse_ok("a.example,~d.example##.x:remove()"));
  b.add(CosmeticFilter::parse("a.example,~e.example##+js(noop)", false, 0x1f).value());
  const std::uint64_t a = seahash("a.example");
  EXPECT_EQ(b.hostname_hide.at(a), (std::vector<std::string>{".ad"}));
  EXPECT_EQ(b.hostname_rules.at(seahash("b.example")).unhide, (std::vector<std::string>{".ad"}));
  EXPECT_EQ(b.hostname_rules.at(seahash("c.example")).unhide, (std::vector<std::string>{".promo"}));
  EXPECT_EQ(b.simple_class_rules, (std::set<std::string>{"promo"}));  // generic form of an all-negated rule
  EXPECT_EQ(b.hostname_rules.at(a).unhide, (std::vector<std::string>{".keep"}));
  const std::string json = R"({"selector":[{"type":"css-selector","arg":".x"}],"action":{"type":"remove"}})";
  EXPECT_EQ(b.hostname_rules.at(a).procedural_action, (std::vector<std::string>{json}));
  EXPECT_EQ(b.hostname_rules.at(seahash("d.example")).procedural_action_exception, (std::vector<std::string>{json}));
  // An injected script is stored with its permission as a two-digit hex prefix, so 0x1f gives "1f"
  // here and 0 gives "00" in WritesEveryBin. The uninject entry has no prefix.
  EXPECT_EQ(b.hostname_inject_script.at(a), (std::vector<std::string>{"1fnoop"}));
  EXPECT_EQ(b.hostname_rules.at(seahash("e.example")).uninject_script, (std::vector<std::string>{"noop"}));
}

// Even from an empty builder, the writer emits all thirteen vectors, so readers can call size()
// without null checks. The buffer is verified before any field is read.
TEST(CosmeticWriter, EmptyBuilderWritesThirteenEmptyVectors) {
  flatbuffers::FlatBufferBuilder fbb;
  const flatbuffers::uoffset_t table = write_cosmetic_filters(CosmeticCacheBuilder{}, fbb);
  fbb.Finish(flatbuffers::Offset<fb::CosmeticFiltersTable>(table));
  flatbuffers::Verifier verifier(fbb.GetBufferPointer(), fbb.GetSize());
  ASSERT_TRUE(verifier.VerifyBuffer<fb::CosmeticFiltersTable>(nullptr));
  const auto* t = flatbuffers::GetRoot<fb::CosmeticFiltersTable>(fbb.GetBufferPointer());
  EXPECT_EQ(t->simple_class_rules()->size(), 0u);
  EXPECT_EQ(t->simple_id_rules()->size(), 0u);
  EXPECT_EQ(t->misc_generic_selectors()->size(), 0u);
  EXPECT_EQ(t->complex_class_rules_index()->size(), 0u);
  EXPECT_EQ(t->complex_class_rules_values()->size(), 0u);
  EXPECT_EQ(t->complex_id_rules_index()->size(), 0u);
  EXPECT_EQ(t->complex_id_rules_values()->size(), 0u);
  EXPECT_EQ(t->hostname_hide_index()->size(), 0u);
  EXPECT_EQ(t->hostname_hide_values()->size(), 0u);
  EXPECT_EQ(t->hostname_inject_script_index()->size(), 0u);
  EXPECT_EQ(t->hostname_inject_script_values()->size(), 0u);
  EXPECT_EQ(t->hostname_index()->size(), 0u);
  EXPECT_EQ(t->hostname_values()->size(), 0u);
}

// One rule lands in each bin. Each index vector holds the keys, and the values vector at the same
// position holds that key's list.
TEST(CosmeticWriter, WritesEveryBin) {
  CosmeticCacheBuilder b;
  for (const char* line : {"##.banner", "##.banner div", "###top", "###top > a", "##div.ad", "a.example##.x",
                           "a.example#@#.y", "a.example##+js(noop)"})
    b.add(parse_ok(line));
  flatbuffers::FlatBufferBuilder fbb;
  fbb.Finish(flatbuffers::Offset<fb::CosmeticFiltersTable>(write_cosmetic_filters(b, fbb)));
  flatbuffers::Verifier verifier(fbb.GetBufferPointer(), fbb.GetSize());
  ASSERT_TRUE(verifier.VerifyBuffer<fb::CosmeticFiltersTable>(nullptr));
  const auto* t = flatbuffers::GetRoot<fb::CosmeticFiltersTable>(fbb.GetBufferPointer());
  EXPECT_EQ(t->simple_class_rules()->Get(0)->str(), "banner");
  EXPECT_EQ(t->simple_id_rules()->Get(0)->str(), "top");
  EXPECT_EQ(t->misc_generic_selectors()->Get(0)->str(), "div.ad");
  EXPECT_EQ(t->complex_class_rules_index()->Get(0)->str(), "banner");
  EXPECT_EQ(t->complex_class_rules_values()->Get(0)->data()->Get(0)->str(), ".banner div");
  EXPECT_EQ(t->complex_id_rules_index()->Get(0)->str(), "top");
  EXPECT_EQ(t->complex_id_rules_values()->Get(0)->data()->Get(0)->str(), "#top > a");
  const std::uint64_t a = seahash("a.example");
  EXPECT_EQ(t->hostname_hide_index()->Get(0), a);
  EXPECT_EQ(t->hostname_hide_values()->Get(0)->data()->Get(0)->str(), ".x");
  EXPECT_EQ(t->hostname_inject_script_index()->Get(0), a);
  EXPECT_EQ(t->hostname_inject_script_values()->Get(0)->data()->Get(0)->str(), "00noop");
  EXPECT_EQ(t->hostname_index()->Get(0), a);
  const auto* rules = t->hostname_values()->Get(0);
  EXPECT_EQ(rules->unhide()->Get(0)->str(), ".y");
  // Per-site fields with no entries are left absent, so they read as nullptr, unlike the top-level
  // vectors, which are always present.
  EXPECT_EQ(rules->uninject_script(), nullptr);
  EXPECT_EQ(rules->procedural_action(), nullptr);
}

}  // namespace
}  // namespace tessary::filter_engine
