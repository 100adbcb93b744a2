/*
 * Maps each parser refusal to its fixed short text; a switch over the enumerators, with a fallback
 * after it, gives the answer.
 */
#include "url/parse_error.h"

namespace tessary::url {

std::string_view parse_error_text(ParseError error) {
  switch (error) {
    case ParseError::EmptyHost: return "empty host";
    case ParseError::IdnaError: return "invalid international domain name";
    case ParseError::InvalidPort: return "invalid port number";
    case ParseError::InvalidIpv4Address: return "invalid IPv4 address";
    case ParseError::InvalidIpv6Address: return "invalid IPv6 address";
    case ParseError::InvalidDomainCharacter: return "invalid domain character";
    case ParseError::RelativeUrlWithoutBase: return "relative URL without a base";
    case ParseError::Overflow: return "URLs more than 4 GB are not supported";
  }
  // Reached only for a value outside the named enumerators, such as one cast from a stray byte;
  // the switch has no default, so it must end here.
  return "invalid URL";
}

}  // namespace tessary::url
