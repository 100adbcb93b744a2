// The one form in which certificate exceptions and pin evaluations compare
// hosts.
#pragma once

#include <string>
#include <string_view>

namespace tessary::certificates {

// Trims Unicode white space from both ends, removes every trailing ".", and
// lowers ASCII letters (other characters stay as they are). Blank input gives
// the empty text.
std::string normalize_host(std::string_view host);

}  // namespace tessary::certificates
