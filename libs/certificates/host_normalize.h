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
  NotAHost,  // an address, a path, user information, a port, several words, a pattern
};

// What a normalized host text is. A host is one of three things: a domain
// whose ASCII form (UTS #46) holds only ASCII letters, digits, "-", "_" and
// dots, with no empty label; an IPv4 address in dotted decimal (four numbers
// from 0 to 255, no leading zeros); or an IPv6 address in square brackets.
// A domain that ends in a number must be such an address: "999.1.1.1" names
// no host, and "10.1" would be a second spelling of 10.0.0.1 that a check
// for the address never finds. Anything else in a host's place (a path, a
// port, a pattern, list or rule syntax, quotes, control characters) names
// no host a connection could have. A text, or the ASCII form of a domain,
// longer than 253 bytes is too long. Unicode names stay as they are for
// storing and comparing; only their shape is judged by their ASCII form.
HostShape host_shape(std::string_view normalized);

}  // namespace tessary::certificates
