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

// The two kinds of rules a user adds beside the lists; errors call them
// "custom rule" and "allow rule".
enum class UserRules : std::uint8_t {
  Custom,
  Allow,  // each rule is an exception: given the "@@" prefix where it lacks one
};

// The user's rules of that kind, checked and cleaned like a list.
Result<std::vector<std::string>> compile_user_rules(const std::vector<std::string>& rules,
                                                    UserRules kind);

}  // namespace tessary::blocking
