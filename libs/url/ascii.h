// Inside the parser library: ASCII character helpers.
#pragma once

#include <string>
#include <string_view>

#include "common/ascii.h"

namespace tessary::url::ascii {

// Character tests and letter case are common's (common/ascii.h), under the
// parser's short names.
inline bool is_alpha(char c) { return is_ascii_alpha(c); }
inline bool is_digit(char c) { return is_ascii_digit(c); }
inline char lower(char c) { return ascii_lower(c); }
inline std::string lowered(std::string_view text) { return ascii_lowered(text); }
inline bool iequals(std::string_view a, std::string_view b) { return ascii_iequals(a, b); }

inline bool iends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && iequals(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace tessary::url::ascii
