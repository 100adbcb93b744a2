// The limit every host name of the DNS keeps to.
#pragma once

#include <cstddef>

namespace tessary {

// The longest domain name the DNS carries, in bytes of its text form without
// a final ".": 255 bytes on the wire, less the first label's length byte and
// the root's empty label. No public suffix, and no suffix of a host that
// could name one, is longer.
inline constexpr std::size_t kLongestDomainName = 253;

}  // namespace tessary
