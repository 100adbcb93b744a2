// Lower-casing for history search: the full Unicode lower-case mapping
// (special casings that change the length, and the final-sigma rule), with no
// language-specific tailoring.
#pragma once

#include <string>
#include <string_view>

namespace tessary::history {

// `text` must be UTF-8; an ill-formed sequence is kept as it is.
std::string to_lower_full(std::string_view text);

}  // namespace tessary::history
