// IPv4 and IPv6 address texts: the lenient forms that hosts of addresses
// may take, the strict forms that settings and host tests accept, and the
// text each address is written back as.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/url_host.h"

namespace tessary::url {

// An IPv6 address as eight 16-bit pieces, most significant first.
using Ipv6Pieces = std::array<std::uint16_t, 8>;

// Hosts of addresses: the lenient IPv4 forms and the "ends in a number"
// test that sends a domain to them (common/url_host.h).
using tessary::ends_in_a_number;
using tessary::parse_ipv4;
// Hosts of addresses: the text inside the brackets, with "::" compression
// and an optional dotted IPv4 tail.
std::optional<Ipv6Pieces> parse_ipv6(std::string_view input);

// Strict texts: four decimal numbers 0-255 without leading zeros; the
// RFC 4291 text form (with "::" and a dotted IPv4 tail) without brackets or
// zone. Nothing else, not even surrounding blanks.
std::optional<std::uint32_t> parse_strict_ipv4(std::string_view text);
std::optional<Ipv6Pieces> parse_strict_ipv6(std::string_view text);
inline bool is_strict_ipv6(std::string_view text) { return parse_strict_ipv6(text).has_value(); }

// Dotted decimal.
std::string serialize_ipv4(std::uint32_t address);

// How an IPv4-mapped address (::ffff:a.b.c.d) is written: in hexadecimal
// pieces like every other address (hosts of addresses), or with a dotted
// tail (the RFC 5952 form that proxy rules use).
enum class MappedIpv4 : std::uint8_t { AsHex, AsDotted };
// Lower-case hexadecimal without leading zeros or brackets, the first
// longest run of two or more zero pieces written as "::".
std::string serialize_ipv6(const Ipv6Pieces& address, MappedIpv4 mapped = MappedIpv4::AsHex);

}  // namespace tessary::url
