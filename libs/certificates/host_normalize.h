// The one form in which certificate exceptions and pin evaluations compare
// hosts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary::certificates {

// Trims Unicode white space from both ends, removes every trailing ".", and
// lowers ASCII letters (other characters stay as they are). Blank input gives
// the empty text.
std::string normalize_host(std::string_view host);

enum class HostShape : std::uint8_t {
  Host,      // one host on its own
  TooLong,   // longer than any domain name (kLongestDomainName)
  NotAHost,  // an address, a path, user information, a port or several words
};

// What a normalized host text is. A host holds no "/", "?", "#", "@" or white
// space, and no ":" outside a closed pair of square brackets (an IPv6 literal
// keeps its colons inside them); anything else in its place names no host a
// connection could have.
HostShape host_shape(std::string_view normalized);

}  // namespace tessary::certificates
