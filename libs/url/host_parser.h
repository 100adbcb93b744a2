// The host parser of addresses: IPv6 in brackets, opaque hosts of
// non-special addresses, and domains (IDNA to ASCII, then an IPv4 address
// when the last label is a number).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "url/parse_error.h"

namespace tessary::url {

// What kind of host an address has. `None` is the null host; `Empty` is the
// empty host (file addresses, and "scheme://" addresses of other schemes).
enum class HostType : std::uint8_t { None, Empty, Domain, Ipv4, Ipv6, Opaque };

// A parsed host: its type and its serialization (an IPv6 address in
// brackets, an IPv4 address in dotted decimal, a domain in ASCII form).
struct Host {
  HostType type = HostType::None;
  std::string text;
};

// How a host is read: the host of a special address as a domain (IDNA to
// ASCII, or an IPv4 address), that of any other address as an opaque host
// (percent-encoded as written). An IPv6 address in brackets is read the same
// either way.
enum class HostForm : std::uint8_t { Domain, Opaque };

// The input must not be empty unless the form is opaque.
Expected<Host, ParseError> parse_host(std::string_view input, HostForm form);

}  // namespace tessary::url
