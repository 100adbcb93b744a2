// Cosmetic (element-hiding) rules: CSS selectors to hide, or scripts and
// style changes to apply, on pages of given sites; and the bins the engine
// build sorts them into before writing the cosmetic table of the store.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace tessary::filter_engine {

enum class CosmeticFilterError : std::uint8_t {
  UnsupportedSyntax,          // no second "#", or an unknown marker such as "#$#"
  GenericUnhide,              // "#@#" with no site before it
  InvalidSiteList,            // the line starts with "["
  UnsupportedSiteList,        // the site list holds only "/.../" entries
  EmptySelector,
  HtmlFiltering,              // selector starting with "^"
  ScriptletWithoutSites,      // "+js(...)" needs a site list
  InvalidScriptletArgs,
  InvalidAction,              // a malformed ":style(" / ":remove...(" / "{...}" ending
  UnsupportedActionArgument,  // ":remove-attr(" / ":remove-class(" argument starting with a quote or "/"
  GenericNotPlain,            // a rule without sites that is not a plain selector without action
  UnhideWithNegatedSites,     // "#@#" with "~" entries
  Punycode,                   // a site name that fails IDNA conversion
};

std::string_view cosmetic_filter_error_name(CosmeticFilterError error);

// Bits of `CosmeticFilter::mask`.
struct CosmeticFilterMask {
  static constexpr std::uint8_t Unhide = 1;        // "#@#"
  static constexpr std::uint8_t ScriptInject = 2;  // "+js(...)"
  static constexpr std::uint8_t Procedural = 4;    // written with "#?#" or "#@?#"
};

// One operator of a selector. The parser makes only CssSelector.
struct CosmeticSelectorOperator {
  enum class Kind : std::uint8_t {
    CssSelector,
    HasText,
    MatchesAttr,
    MatchesCss,
    MatchesCssBefore,
    MatchesCssAfter,
    MatchesPath,
    MinTextLength,
    Upward,
    Xpath,
  };
  Kind kind = Kind::CssSelector;
  std::string arg;

  friend bool operator==(const CosmeticSelectorOperator&, const CosmeticSelectorOperator&) = default;
};

// The operator's "type" text, e.g. "css-selector".
std::string_view cosmetic_operator_type_name(CosmeticSelectorOperator::Kind kind);

struct CosmeticFilterAction {
  enum class Kind : std::uint8_t { Style, Remove, RemoveAttr, RemoveClass };
  Kind kind = Kind::Style;
  std::string arg;  // empty for Remove

  friend bool operator==(const CosmeticFilterAction&, const CosmeticFilterAction&) = default;
};

struct CosmeticFilter {
  // SeaHash of each entry of the site list, ascending, no repeats; absent
  // when empty. Entities are the names written with a final ".*".
  std::optional<std::vector<std::uint64_t>> hostnames;
  std::optional<std::vector<std::uint64_t>> not_hostnames;
  std::optional<std::vector<std::uint64_t>> entities;
  std::optional<std::vector<std::uint64_t>> not_entities;
  // A plain rule: one CssSelector operator holding the selector text. A
  // script injection: one CssSelector operator holding the text between
  // "+js(" and ")".
  std::vector<CosmeticSelectorOperator> selector;
  std::optional<CosmeticFilterAction> action;
  std::uint8_t mask = 0;  // CosmeticFilterMask bits
  std::optional<std::string> raw_line;  // debug mode only
  std::uint8_t permission = 0;  // granted to script injections

  static Expected<CosmeticFilter, CosmeticFilterError> parse(std::string_view line, bool debug,
                                                             std::uint8_t permissions);

  bool is_unhide() const { return (mask & CosmeticFilterMask::Unhide) != 0; }
  bool is_script_inject() const { return (mask & CosmeticFilterMask::ScriptInject) != 0; }
  bool has_sites() const { return hostnames || entities; }
  bool has_negated_sites() const { return not_hostnames || not_entities; }

  // The selector text of a plain rule (one CSS selector, no action, not a
  // script injection); nothing otherwise.
  std::optional<std::string_view> plain_css_selector() const;

  // The JSON form of a procedural or action rule: {"selector":[{"type":..,
  // "arg":..},..]} plus "action":{"type":..,"arg":..} when there is one.
  std::string procedural_json() const;

  friend bool operator==(const CosmeticFilter&, const CosmeticFilter&) = default;
};

// The class or id key at the start of a selector ("." or "#" followed by
// word characters, "-" and CSS escapes, decoded), or nothing.
std::optional<std::string> key_from_selector(std::string_view selector);

// Splits the text inside "+js(...)" at unescaped commas, removes the
// escaping backslashes and trims each argument; nothing when malformed.
std::optional<std::vector<std::string>> parse_scriptlet_args(std::string_view text);

// The kind under which a site-specific rule is stored, in pairs of a kind
// and its opposite.
enum class HostnameRuleKind : std::uint8_t {
  Hide = 0,
  Unhide = 1,
  InjectScript = 2,
  UninjectScript = 3,
  ProceduralOrAction = 4,
  ProceduralOrActionException = 5,
};

// The opposite kind of the pair (Hide <-> Unhide, ...).
HostnameRuleKind opposite_kind(HostnameRuleKind kind);

// Per-site rules other than hiding and script injection.
struct HostnameRules {
  std::vector<std::string> unhide;
  std::vector<std::string> uninject_script;
  std::vector<std::string> procedural_action;
  std::vector<std::string> procedural_action_exception;
};

// The cosmetic bins, filled during one engine build.
struct CosmeticCacheBuilder {
  std::set<std::string> simple_class_rules;
  std::set<std::string> simple_id_rules;
  std::set<std::string> misc_generic_selectors;
  std::map<std::string, std::vector<std::string>> complex_class_rules;
  std::map<std::string, std::vector<std::string>> complex_id_rules;
  std::map<std::uint64_t, std::vector<std::string>> hostname_hide;
  std::map<std::uint64_t, std::vector<std::string>> hostname_inject_script;
  std::map<std::uint64_t, HostnameRules> hostname_rules;

  // Routes one parsed filter: generic rules to `add_filter`, rules with
  // sites to `add_hostname_rule` (sites with the rule's kind, negated sites
  // with the opposite kind), and the generic form of a plain rule whose
  // sites are all negated to `add_filter` as well.
  void add(const CosmeticFilter& filter);

  // Sorts a generic plain selector into its bin; other rules are dropped.
  void add_filter(const CosmeticFilter& filter);

  // Stores `rule` (a selector, a script text or a JSON form) under each site.
  void add_hostname_rule(std::span<const std::uint64_t> site_hashes, HostnameRuleKind kind,
                         const std::string& rule);

  bool empty() const;
};

}  // namespace tessary::filter_engine
