// Why the address parser refused an input.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessary::url {

// `parse_error_text` gives the fixed short text of each.
enum class ParseError : std::uint8_t {
  EmptyHost,               // "empty host"
  IdnaError,               // "invalid international domain name"
  InvalidPort,             // "invalid port number"
  InvalidIpv4Address,      // "invalid IPv4 address"
  InvalidIpv6Address,      // "invalid IPv6 address"
  InvalidDomainCharacter,  // "invalid domain character"
  RelativeUrlWithoutBase,  // "relative URL without a base"
  Overflow,                // "URLs more than 4 GB are not supported"
};
std::string_view parse_error_text(ParseError error);

}  // namespace tessary::url
