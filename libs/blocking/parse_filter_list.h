// Checking and cleaning a filter-list text before it is compiled: size and
// rule limits, comments, duplicates, and the rule kinds the engine does
// not support (cosmetic and HTML-filtering rules).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace tessary::blocking {

inline constexpr std::uint64_t kMaxListBytes = 10'485'760;
inline constexpr std::uint64_t kMaxRuleBytes = 8'192;
inline constexpr std::uint64_t kMaxRules = 600'000;

struct ParsedFilterList {
  std::vector<std::string> rules;  // accepted rule lines, trimmed, first occurrence order
  std::uint64_t unsupported = 0;   // cosmetic or HTML-filtering lines
  std::uint64_t duplicates = 0;    // lines equal to an earlier candidate line
  std::uint64_t comments = 0;      // comment and header lines
};

// FilterListRejected when the text is over 10 MiB, a rule is over 8 KiB or
// there are more than 600,000 candidate lines.
Result<ParsedFilterList> parse_filter_list(std::string_view text);

// Custom rules (is_allow false, kind "custom rule") or allow rules
// (is_allow true, kind "allow rule", each given the "@@" prefix), checked
// and cleaned like a list.
Result<std::vector<std::string>> compile_user_rules(const std::vector<std::string>& rules,
                                                    bool is_allow, std::string_view kind);

}  // namespace tessary::blocking
