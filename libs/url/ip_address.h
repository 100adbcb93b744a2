// IPv4 and IPv6 address texts: the lenient forms that hosts of addresses
// may take, the strict forms that settings and host tests accept, and the
// text each address is written back as.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/url_host.h"

namespace tessary::url {

// Hosts of addresses, read the same way by the filter engine's request
// parser (common/url_host.h): the lenient IPv4 forms and the "ends in a
// number" test that sends a domain to them, IPv6 addresses (the text inside
// the brackets, with "::" compression and an optional dotted IPv4 tail),
// and the texts both are written back as.
using tessary::ends_in_a_number;
using tessary::Ipv6Pieces;
using tessary::MappedIpv4;
using tessary::mapped_ipv4;
using tessary::parse_ipv4;
using tessary::parse_ipv6;
using tessary::serialize_ipv4;
using tessary::serialize_ipv6;

// Strict texts: four decimal numbers 0-255 without leading zeros; the
// RFC 4291 text form (with "::" and a dotted IPv4 tail) without brackets or
// zone. Nothing else, not even surrounding blanks.
std::optional<std::uint32_t> parse_strict_ipv4(std::string_view text);
std::optional<Ipv6Pieces> parse_strict_ipv6(std::string_view text);
inline bool is_strict_ipv6(std::string_view text) { return parse_strict_ipv6(text).has_value(); }

}  // namespace tessary::url
