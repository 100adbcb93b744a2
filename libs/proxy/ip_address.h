// IP addresses as proxy bypass rules name them: strict text forms in, the
// engine's text forms out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::proxy {

struct IpAddress {
  enum class Family : std::uint8_t { V4, V6 };
  Family family = Family::V4;
  // Network byte order; an IPv4 address uses the first four bytes.
  std::array<std::uint8_t, 16> bytes{};

  static IpAddress v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
  static IpAddress v6(const std::array<std::uint16_t, 8>& groups);

  // 32 or 128.
  unsigned bit_length() const { return family == Family::V4 ? 32 : 128; }

  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

// Four decimal octets separated by dots (no leading zeros), tried first, or
// the IPv6 text form with "::" compression and an optional dotted IPv4 tail.
// No brackets, zone or prefix; nullopt for anything else.
std::optional<IpAddress> parse_ip_address(std::string_view text);

// IPv4 in dotted decimal; IPv6 in the standard form of RFC 5952 (lower-case
// hexadecimal, the longest run of two or more zero groups compressed, the
// first of equal runs, IPv4-mapped addresses with a dotted tail), without
// brackets.
std::string ip_address_text(const IpAddress& address);

}  // namespace tessary::proxy
