/*
 * Converts between IpAddress's sixteen-byte array and the url library's forms. Parsing tries
 * strict IPv4 first, then strict IPv6, and packs the result high byte first. Text output rebuilds
 * the 32-bit value or the eight 16-bit groups and hands them to the url serializers.
 */
#include "proxy/ip_address.h"

#include "url/ip_address.h"

namespace tessary::proxy {

IpAddress IpAddress::v4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  IpAddress out;
  out.family = Family::V4;
  out.bytes[0] = a;
  out.bytes[1] = b;
  out.bytes[2] = c;
  out.bytes[3] = d;
  return out;
}

IpAddress IpAddress::v6(const std::array<std::uint16_t, 8>& groups) {
  IpAddress out;
  out.family = Family::V6;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Each group is split high byte first, so 0xfe80 becomes the bytes 0xfe, 0x80.
    out.bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    out.bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
  }
  return out;
}

std::optional<IpAddress> parse_ip_address(std::string_view text) {
  if (auto v4 = url::parse_strict_ipv4(text)) {
    return IpAddress::v4(static_cast<std::uint8_t>(*v4 >> 24), static_cast<std::uint8_t>(*v4 >> 16),
                         static_cast<std::uint8_t>(*v4 >> 8), static_cast<std::uint8_t>(*v4));
  }
  if (auto v6 = url::parse_strict_ipv6(text)) return IpAddress::v6(*v6);
  return std::nullopt;
}

std::string ip_address_text(const IpAddress& address) {
  if (address.family == IpAddress::Family::V4) {
    // For IPv4 only the first four bytes are read back.
    return url::serialize_ipv4((std::uint32_t{address.bytes[0]} << 24) |
                               (std::uint32_t{address.bytes[1]} << 16) |
                               (std::uint32_t{address.bytes[2]} << 8) | address.bytes[3]);
  }
  url::Ipv6Pieces pieces{};
  for (std::size_t i = 0; i < pieces.size(); ++i)
    pieces[i] = static_cast<std::uint16_t>((address.bytes[2 * i] << 8) | address.bytes[2 * i + 1]);
  return url::serialize_ipv6(pieces, url::MappedIpv4::AsDotted);
}

}  // namespace tessary::proxy
