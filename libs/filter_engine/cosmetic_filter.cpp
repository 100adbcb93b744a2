// Parsing of cosmetic rules: "sites##selector", "sites#@#selector" (unhide),
// "#?#" procedural markers, "+js(...)" script injections and the actions
// that may close a selector.

#include "filter_engine/cosmetic_filter.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/json.h"
#include "common/text.h"
#include "filter_engine/filter_line.h"
#include "filter_engine/idna.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using Error = CosmeticFilterError;

// Sorted and de-duplicated hashes, or nothing when the list is empty, so an empty list is stored
// as absent.
std::optional<std::vector<std::uint64_t>> sorted_or_absent(std::vector<std::uint64_t> v) {
  if (v.empty()) return std::nullopt;
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The site list before the marker: "a.example,~b.example,c.*".
Expected<void, Error> read_site_list(std::string_view sites, CosmeticFilter& filter) {
  std::vector<std::uint64_t> hostnames, not_hostnames, entities, not_entities;
  std::size_t pos = 0;
  // After the last entry pos is set to size()+1, which ends the loop; a trailing comma or an empty
  // list yields one more empty entry, which is skipped.
  while (pos <= sites.size()) {
    const std::size_t comma = sites.find(',', pos);
    std::string_view entry =
        trim_list_text(sites.substr(pos, comma == std::string_view::npos ? sites.npos : comma - pos));
    pos = comma == std::string_view::npos ? sites.size() + 1 : comma + 1;
    if (entry.empty() || entry.front() == '/') continue;  // "/.../" entries are not kept
    const bool negated = entry.front() == '~';
    if (negated) entry.remove_prefix(1);
    // A ".*" suffix marks an entity: the suffix is stripped before hashing, so "~c.*" adds
    // seahash("c") to not_entities.
    const bool entity = entry.ends_with(".*");
    if (entity) entry.remove_suffix(2);
    if (entry.empty()) continue;
    std::uint64_t hash;
    // Non-ASCII names are hashed after conversion by idna_to_ascii; a failed conversion rejects
    // the whole line with Punycode.
    if (is_ascii(entry)) {
      hash = seahash(entry);
    } else {
      const std::optional<std::string> ascii = idna_to_ascii(entry);
      if (!ascii) return Error::Punycode;
      hash = seahash(*ascii);
    }
    (entity ? (negated ? not_entities : entities) : (negated ? not_hostnames : hostnames)).push_back(hash);
  }
  filter.hostnames = sorted_or_absent(std::move(hostnames));
  filter.not_hostnames = sorted_or_absent(std::move(not_hostnames));
  filter.entities = sorted_or_absent(std::move(entities));
  filter.not_entities = sorted_or_absent(std::move(not_entities));
  // A list made only of skipped entries, such as "/re/" or "~", leaves no site and is an error
  // instead of becoming a generic rule.
  if (!filter.has_sites() && !filter.has_negated_sites()) return Error::UnsupportedSiteList;
  return {};
}

// "remove: true" (blanks and a final ";" allowed) inside a "{...}" block.
bool is_remove_declaration(std::string_view block) {
  block = trim_list_text(block);
  // Only one trailing ";" is dropped, so "remove : true ;" matches but "remove: true;;" does not.
  if (block.ends_with(';')) block = trim_list_text(block.substr(0, block.size() - 1));
  const std::size_t colon = block.find(':');
  if (colon == std::string_view::npos) return false;
  return trim_list_text(block.substr(0, colon)) == "remove" &&
         trim_list_text(block.substr(colon + 1)) == "true";
}

// Splits a closing action off the selector, if there is one.
Expected<std::optional<CosmeticFilterAction>, Error> take_action(std::string_view& selector) {
  using Kind = CosmeticFilterAction::Kind;
  // Checked before the ")" case below, whose table has no ":remove(" opener.
  if (selector.ends_with(":remove()")) {
    selector.remove_suffix(std::string_view(":remove()").size());
    return std::optional<CosmeticFilterAction>(CosmeticFilterAction{Kind::Remove, {}});
  }
  if (selector.ends_with(')')) {
    struct Named {
      std::string_view opener;
      Kind kind;
    };
    constexpr Named kActions[] = {{":style(", Kind::Style},
                                  {":remove-attr(", Kind::RemoveAttr},
                                  {":remove-class(", Kind::RemoveClass}};
    std::size_t best = std::string_view::npos;
    const Named* found = nullptr;
    // The opener found furthest right wins, so "a:style(x):remove-attr(y)" yields remove-attr with
    // argument "y" and leaves "a:style(x)".
    for (const Named& a : kActions) {
      const std::size_t at = selector.rfind(a.opener);
      if (at != std::string_view::npos && (best == std::string_view::npos || at > best)) {
        best = at;
        found = &a;
      }
    }
    // A ")" ending with no known opener, such as a ":has(...)" selector, leaves the selector as it
    // is with no action.
    if (found == nullptr) return std::optional<CosmeticFilterAction>();
    const std::size_t arg_start = best + found->opener.size();
    // The argument runs from after the opener to before the final ")", so "div:remove-attr(href)"
    // gives "href" and leaves "div".
    const std::string_view arg = selector.substr(arg_start, selector.size() - 1 - arg_start);
    // Only a style action may have an empty argument; the other actions refuse arguments that
    // start with a quote or "/".
    if (found->kind != Kind::Style) {
      if (arg.empty()) return Error::InvalidAction;
      if (arg.front() == '"' || arg.front() == '\'' || arg.front() == '/') return Error::UnsupportedActionArgument;
    }
    selector = selector.substr(0, best);
    return std::optional<CosmeticFilterAction>(CosmeticFilterAction{found->kind, std::string(arg)});
  }
  if (selector.ends_with('}')) {
    const std::size_t open = selector.rfind('{');
    if (open == std::string_view::npos) return Error::InvalidAction;
    // Content between the last "{" and the final "}", so "a{color:red}" gives block "color:red"
    // and selector "a".
    const std::string_view block = selector.substr(open + 1, selector.size() - open - 2);
    selector = selector.substr(0, open);
    if (is_remove_declaration(block)) return std::optional<CosmeticFilterAction>(CosmeticFilterAction{Kind::Remove, {}});
    const std::string_view style = trim_list_text(block);
    if (style.empty()) return Error::InvalidAction;
    return std::optional<CosmeticFilterAction>(CosmeticFilterAction{Kind::Style, std::string(style)});
  }
  return std::optional<CosmeticFilterAction>();
}

bool is_key_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes from 0x80 up count as name characters, so the bytes of a multi-byte UTF-8 character are
  // kept together in the key.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         u >= 0x80;
}

std::string action_type_name(CosmeticFilterAction::Kind kind) {
  switch (kind) {
    case CosmeticFilterAction::Kind::Style: return "style";
    case CosmeticFilterAction::Kind::Remove: return "remove";
    case CosmeticFilterAction::Kind::RemoveAttr: return "remove-attr";
    case CosmeticFilterAction::Kind::RemoveClass: return "remove-class";
  }
  return "style";
}

std::string hex_byte(std::uint8_t b) {
  // Two lower-case hex digits, high nibble first: 5 gives "05" and 255 gives "ff".
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[b >> 4], kDigits[b & 0xf]};
}

void append_all(std::vector<std::uint64_t>& out, const std::optional<std::vector<std::uint64_t>>& v) {
  if (v) out.insert(out.end(), v->begin(), v->end());
}

}  // namespace

Expected<CosmeticFilter, CosmeticFilterError> CosmeticFilter::parse(std::string_view line, bool debug,
                                                                    std::uint8_t permissions) {
  // The text between the first two "#" picks the rule type: empty is hide, "@" unhide, "?"
  // procedural, "@?" procedural unhide; anything else, such as "$", is unsupported.
  const std::size_t first = line.find('#');
  if (first == std::string_view::npos) return Error::UnsupportedSyntax;
  const std::size_t second = line.find('#', first + 1);
  if (second == std::string_view::npos) return Error::UnsupportedSyntax;
  const std::string_view between = line.substr(first + 1, second - first - 1);
  CosmeticFilter filter;
  if (between == "@") {
    filter.mask |= CosmeticFilterMask::Unhide;
  } else if (between == "?") {
    filter.mask |= CosmeticFilterMask::Procedural;
  } else if (between == "@?") {
    filter.mask |= CosmeticFilterMask::Unhide | CosmeticFilterMask::Procedural;
  } else if (!between.empty()) {
    return Error::UnsupportedSyntax;
  }
  // An unhide rule must have a site list, so a line starting with "#@#" is rejected.
  if (filter.is_unhide() && first == 0) return Error::GenericUnhide;

  if (line.starts_with('[')) return Error::InvalidSiteList;
  // The site list is read only when text comes before the first "#"; its errors are returned as
  // they are.
  if (first > 0) TRY(read_site_list(line.substr(0, first), filter));

  std::string_view selector = trim_list_text(line.substr(second + 1));
  if (selector.empty()) return Error::EmptySelector;
  if (selector.front() == '^') return Error::HtmlFiltering;

  // A scriptlet needs a site list; its arguments are checked by parse_scriptlet_args, but the
  // whole inner text is stored as one CssSelector operator, and only scriptlets keep the
  // permission byte.
  if (selector.starts_with("+js(")) {
    if (!filter.has_sites() && !filter.has_negated_sites()) return Error::ScriptletWithoutSites;
    if (!selector.ends_with(')')) return Error::InvalidScriptletArgs;
    // Drops "+js(" and the final ")", so "+js(foo, a)" stores "foo, a".
    const std::string_view inner = selector.substr(4, selector.size() - 5);
    if (!parse_scriptlet_args(inner)) return Error::InvalidScriptletArgs;
    filter.mask |= CosmeticFilterMask::ScriptInject;
    filter.permission = permissions;
    filter.selector.push_back({CosmeticSelectorOperator::Kind::CssSelector, std::string(inner)});
  } else {
    // take_action may shorten the selector, so trimming and the empty check come afterwards;
    // "##{display:none}" leaves nothing and fails with EmptySelector.
    TRY_ASSIGN(filter.action, take_action(selector));
    selector = trim_list_text(selector);
    if (selector.empty()) return Error::EmptySelector;
    filter.selector.push_back({CosmeticSelectorOperator::Kind::CssSelector, std::string(selector)});
  }

  // Without sites, only a plain CSS selector (no action, no scriptlet) may stand as a generic
  // rule.
  if (!filter.has_sites() && !filter.has_negated_sites() && !filter.plain_css_selector())
    return Error::GenericNotPlain;
  if (filter.is_unhide() && filter.has_negated_sites()) return Error::UnhideWithNegatedSites;
  if (debug) filter.raw_line = std::string(line);
  return filter;
}

std::optional<std::string_view> CosmeticFilter::plain_css_selector() const {
  // Plain means not a scriptlet, no action, and exactly one operator, which is a CssSelector.
  if (is_script_inject() || action || selector.size() != 1 ||
      selector[0].kind != CosmeticSelectorOperator::Kind::CssSelector)
    return std::nullopt;
  return std::string_view(selector[0].arg);
}

// Builds {"selector":[{"type":...,"arg":...}],"action":{"type":...,"arg":...}} with keys in
// insertion order; the action part appears only when there is an action, and a remove action has
// no arg.
std::string CosmeticFilter::procedural_json() const {
  json::Array ops;
  for (const CosmeticSelectorOperator& op : selector) {
    json::Object o;
    o.append("type", json::Value(std::string(cosmetic_operator_type_name(op.kind))));
    o.append("arg", json::Value(op.arg));
    ops.push_back(json::Value(std::move(o)));
  }
  json::Object root;
  root.append("selector", json::Value(std::move(ops)));
  if (action) {
    json::Object a;
    a.append("type", json::Value(action_type_name(action->kind)));
    if (action->kind != CosmeticFilterAction::Kind::Remove) a.append("arg", json::Value(action->arg));
    root.append("action", json::Value(std::move(a)));
  }
  return json::to_string(json::Value(std::move(root)), json::KeyOrder::AsStored);
}

// Returns the leading "#id" or ".class" name with its sign, ending at the first character that
// cannot belong to a name: ".ad > p" gives ".ad".
std::optional<std::string> key_from_selector(std::string_view selector) {
  if (selector.empty() || (selector.front() != '#' && selector.front() != '.')) return std::nullopt;
  std::string key(1, selector.front());
  std::size_t pos = 1;
  while (pos < selector.size()) {
    const char c = selector[pos];
    if (is_key_char(c)) {
      key.push_back(c);
      ++pos;
    } else if (c == '\\' && pos + 1 < selector.size()) {
      // One to six hex digits form a code-point escape, and one following space belongs to it, so
      // ".\31 a" gives ".1a"; zero, values above U+10FFFF and surrogates become U+FFFD.
      if (is_ascii_hex_digit(selector[pos + 1])) {
        char32_t cp = 0;
        std::size_t end = pos + 1;
        while (end < selector.size() && end < pos + 7 && is_ascii_hex_digit(selector[end]))
          cp = cp * 16 + static_cast<char32_t>(ascii_hex_value(selector[end++]));
        if (end < selector.size() && selector[end] == ' ') ++end;
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        append_utf8(key, cp);
        pos = end;
      } else {
        // Any other escaped character is copied as it is; a backslash at the very end stops the
        // key.
        key.push_back(selector[pos + 1]);
        pos += 2;
      }
    } else {
      break;
    }
  }
  // Only the sign was collected, as for "#" or ".:hover", so there is no key.
  if (key.size() == 1) return std::nullopt;
  return key;
}

// Splits on commas, where "\," stands for a literal comma and any other backslash is kept; each
// argument is trimmed, so "set, a\,b" gives "set" and "a,b". There is always at least one
// argument.
std::optional<std::vector<std::string>> parse_scriptlet_args(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == ',') {
      current.push_back(',');
      ++i;
    } else if (c == ',') {
      args.emplace_back(trim_list_text(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  args.emplace_back(trim_list_text(current));
  if (args.front().empty()) return std::nullopt;  // a script needs its name
  return args;
}

HostnameRuleKind opposite_kind(HostnameRuleKind kind) {
  // Flips the lowest bit of the kind's numeric value, so applying it twice gives back the same
  // kind.
  return static_cast<HostnameRuleKind>(static_cast<std::uint8_t>(kind) ^ 1u);
}

// Rules with no sites go straight to the generic tables. Otherwise the kind is scriptlet, plain
// hide, or procedural/action stored as JSON, and an unhide rule takes the opposite kind. Hostnames
// and entities get that kind, and negated ones the opposite, so "~a.example##.ad" files the
// opposite of Hide under a.example.
void CosmeticCacheBuilder::add(const CosmeticFilter& filter) {
  if (!filter.has_sites() && !filter.has_negated_sites()) {
    add_filter(filter);
    return;
  }
  const std::optional<std::string_view> plain = filter.plain_css_selector();
  HostnameRuleKind kind;
  std::string text;
  if (filter.is_script_inject()) {
    kind = HostnameRuleKind::InjectScript;
    text = filter.selector.empty() ? std::string() : filter.selector[0].arg;
  } else if (plain) {
    kind = HostnameRuleKind::Hide;
    text = std::string(*plain);
  } else {
    kind = HostnameRuleKind::ProceduralOrAction;
    text = filter.procedural_json();
  }
  if (filter.is_unhide()) kind = opposite_kind(kind);

  // Script texts to inject carry the permission byte in front.
  auto text_for = [&](HostnameRuleKind k) {
    // Only the InjectScript kind gets the prefix, so permission 1 puts "01" before the script
    // text.
    return k == HostnameRuleKind::InjectScript ? hex_byte(filter.permission) + text : text;
  };
  std::vector<std::uint64_t> sites;
  append_all(sites, filter.hostnames);
  append_all(sites, filter.entities);
  if (!sites.empty()) add_hostname_rule(sites, kind, text_for(kind));
  std::vector<std::uint64_t> negated;
  append_all(negated, filter.not_hostnames);
  append_all(negated, filter.not_entities);
  if (!negated.empty()) add_hostname_rule(negated, opposite_kind(kind), text_for(opposite_kind(kind)));

  // With only negated sites and a plain selector, the rule is also added as a generic rule with
  // all site lists cleared.
  if (sites.empty() && plain) {
    CosmeticFilter generic = filter;
    generic.hostnames.reset();
    generic.not_hostnames.reset();
    generic.entities.reset();
    generic.not_entities.reset();
    add_filter(generic);
  }
}

// Only plain selectors that are not unhide rules are kept. One that starts with "#" or "." is
// filed under its id or class name: in the simple set when the selector is exactly its key,
// otherwise in the complex map with the full selector, so ".ad" is simple and ".ad > p" complex
// under "ad". A key that cannot be read drops the rule.
void CosmeticCacheBuilder::add_filter(const CosmeticFilter& filter) {
  const std::optional<std::string_view> plain = filter.plain_css_selector();
  if (!plain || filter.is_unhide()) return;
  const std::string_view selector = *plain;
  if (selector.front() == '#' || selector.front() == '.') {
    const std::optional<std::string> key = key_from_selector(selector);
    if (!key) return;
    const bool id = selector.front() == '#';
    const std::string name = key->substr(1);
    if (*key == selector) {
      (id ? simple_id_rules : simple_class_rules).insert(name);
    } else {
      (id ? complex_id_rules : complex_class_rules)[name].emplace_back(selector);
    }
    return;
  }
  // Every other plain selector, such as "div[ad]", goes to the misc generic set.
  misc_generic_selectors.emplace(selector);
}

void CosmeticCacheBuilder::add_hostname_rule(std::span<const std::uint64_t> site_hashes, HostnameRuleKind kind,
                                             const std::string& rule) {
  // Files the same rule text under each site hash: hide and inject rules have their own maps, and
  // the other four kinds share one hostname_rules entry per site.
  for (std::uint64_t site : site_hashes) {
    switch (kind) {
      case HostnameRuleKind::Hide:
        hostname_hide[site].push_back(rule);
        break;
      case HostnameRuleKind::InjectScript:
        hostname_inject_script[site].push_back(rule);
        break;
      case HostnameRuleKind::Unhide:
        hostname_rules[site].unhide.push_back(rule);
        break;
      case HostnameRuleKind::UninjectScript:
        hostname_rules[site].uninject_script.push_back(rule);
        break;
      case HostnameRuleKind::ProceduralOrAction:
        hostname_rules[site].procedural_action.push_back(rule);
        break;
      case HostnameRuleKind::ProceduralOrActionException:
        hostname_rules[site].procedural_action_exception.push_back(rule);
        break;
    }
  }
}

bool CosmeticCacheBuilder::empty() const {
  // True only when every generic and per-site table is empty.
  return simple_class_rules.empty() && simple_id_rules.empty() && misc_generic_selectors.empty() &&
         complex_class_rules.empty() && complex_id_rules.empty() && hostname_hide.empty() &&
         hostname_inject_script.empty() && hostname_rules.empty();
}

std::string_view cosmetic_operator_type_name(CosmeticSelectorOperator::Kind kind) {
  using K = CosmeticSelectorOperator::Kind;
  switch (kind) {
    case K::CssSelector: return "css-selector";
    case K::HasText: return "has-text";
    case K::MatchesAttr: return "matches-attr";
    case K::MatchesCss: return "matches-css";
    case K::MatchesCssBefore: return "matches-css-before";
    case K::MatchesCssAfter: return "matches-css-after";
    case K::MatchesPath: return "matches-path";
    case K::MinTextLength: return "min-text-length";
    case K::Upward: return "upward";
    case K::Xpath: return "xpath";
  }
  // Reached only for a value outside the named kinds, which falls back to the CSS-selector name.
  return "css-selector";
}

std::string_view cosmetic_filter_error_name(CosmeticFilterError error) {
  switch (error) {
    case Error::UnsupportedSyntax: return "UnsupportedSyntax";
    case Error::GenericUnhide: return "GenericUnhide";
    case Error::InvalidSiteList: return "InvalidSiteList";
    case Error::UnsupportedSiteList: return "UnsupportedSiteList";
    case Error::EmptySelector: return "EmptySelector";
    case Error::HtmlFiltering: return "HtmlFiltering";
    case Error::ScriptletWithoutSites: return "ScriptletWithoutSites";
    case Error::InvalidScriptletArgs: return "InvalidScriptletArgs";
    case Error::InvalidAction: return "InvalidAction";
    case Error::UnsupportedActionArgument: return "UnsupportedActionArgument";
    case Error::GenericNotPlain: return "GenericNotPlain";
    case Error::UnhideWithNegatedSites: return "UnhideWithNegatedSites";
    case Error::Punycode: return "Punycode";
  }
  // An error value outside the named ones reads as "Unknown".
  return "Unknown";
}

}  // namespace tessary::filter_engine
