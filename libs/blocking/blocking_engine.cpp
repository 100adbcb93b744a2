/*
 * Compiles the enabled filter lists, then the custom rules, then the allow rules into one filter
 * set as network rules only, and builds the engine from that set. Each group is joined into one
 * newline-separated text before it is added. A list that fails to parse stops the build, its error
 * carrying the list's id and source kind. A failure from compile_user_rules is passed on unchanged
 * by TRY_ASSIGN.
 */
#include "blocking/blocking_engine.h"

#include "blocking/parse_filter_list.h"
#include "filter_engine/filter_set.h"

namespace tessary::blocking {
namespace {

// Reserves one byte per rule beyond its text, one more than the separators need, so the single
// allocation is never short; {"a", "bc"} gives "a\nbc" (4 bytes, 5 reserved), and no rules give an
// empty text.
std::string join_rules(const std::vector<std::string>& rules) {
  std::size_t size = 0;
  for (const std::string& rule : rules) size += rule.size() + 1;
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) text += '\n';
    text += rules[i];
  }
  return text;
}

}  // namespace

Result<BlockingEngine> build_filter_engine(const std::vector<FilterList>& lists,
                                           const std::vector<std::string>& custom_rules,
                                           const std::vector<std::string>& allow_rules) {
  // Rule texts are kept for the verdicts; positions are not (nothing reads
  // them).
  filter_engine::FilterSet set{.debug = true, .keep_positions = false};
  EngineStats stats;
  for (const FilterList& list : lists) {
    if (!list.enabled) continue;
    Result<ParsedFilterList> parsed = parse_filter_list(list.text);
    if (!parsed.ok()) {
      CoreError error = with_diagnostic(std::move(parsed).error(), "list_id", list.qualified_id);
      return with_diagnostic(std::move(error), "list_source", filter_list_kind_text(list.kind));
    }
    (void)set.add_filter_list(join_rules(parsed->rules), filter_engine::kNetworkRulesOnly);
    stats.lists_loaded += 1;
    stats.network_rules += parsed->rules.size();
  }

  // Custom rules go in before allow rules; an empty group adds no list but still sets its counter
  // to zero.
  TRY_ASSIGN(std::vector<std::string> custom, compile_user_rules(custom_rules, UserRules::Custom));
  if (!custom.empty()) (void)set.add_filter_list(join_rules(custom), filter_engine::kNetworkRulesOnly);
  stats.user_rules = custom.size();

  TRY_ASSIGN(std::vector<std::string> allow, compile_user_rules(allow_rules, UserRules::Allow));
  if (!allow.empty()) (void)set.add_filter_list(join_rules(allow), filter_engine::kNetworkRulesOnly);
  stats.allow_rules = allow.size();

  // The set is moved into the engine, which takes it whole.
  return BlockingEngine{
      filter_engine::FilterEngine::from_filter_set(std::move(set), {.fuse_tokenless_filters = true}),
      stats};
}

}  // namespace tessary::blocking
