// Loopback and private-network tests on host text, with the strict readings
// of IPv4 and IPv6 address texts.

#include "url/host_tests.h"

#include "url/ascii.h"
#include "url/ip_address.h"

namespace tessary::url {
namespace {

std::string_view strip_brackets(std::string_view host) {
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);
  return host;
}

// The IPv4 address `address` stands for: one written in dotted decimal, or
// the IPv4-mapped IPv6 address (::ffff:a.b.c.d) that a browser connects to
// as that IPv4 address.
std::optional<std::uint32_t> ipv4_address_of(std::string_view address) {
  if (auto v4 = parse_strict_ipv4(address)) return v4;
  if (auto v6 = parse_strict_ipv6(address)) return mapped_ipv4(*v6);
  return std::nullopt;
}

bool in_ipv4_range(std::uint32_t address, std::uint32_t network, int prefix) {
  std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  if (ascii::iequals(host, "localhost")) return true;
  if (host.size() >= 10 && ascii::iends_with(host, ".localhost")) return true;
  std::string_view address = strip_brackets(host);
  if (auto v4 = ipv4_address_of(address)) return (*v4 >> 24) == 127;
  if (auto v6 = parse_strict_ipv6(address)) return *v6 == Ipv6Pieces{0, 0, 0, 0, 0, 0, 0, 1};
  return false;
}

bool is_private_host(std::string_view host) {
  if (is_loopback_host(host)) return true;
  if (ascii::iequals(host, "local")) return true;
  if (host.size() >= 6 && ascii::iends_with(host, ".local")) return true;
  std::string_view address = strip_brackets(host);
  if (auto v4 = ipv4_address_of(address)) {
    return in_ipv4_range(*v4, 0x0A000000, 8) || in_ipv4_range(*v4, 0xAC100000, 12) ||
           in_ipv4_range(*v4, 0xC0A80000, 16) || in_ipv4_range(*v4, 0xA9FE0000, 16);
  }
  if (auto v6 = parse_strict_ipv6(address)) {
    const std::uint16_t first = (*v6)[0];
    return (first & 0xFE00) == 0xFC00 || (first & 0xFFC0) == 0xFE80;
  }
  return false;
}

bool is_bracketed_ipv6(std::string_view host) { return parse_bracketed_ipv6(host).has_value(); }

}  // namespace tessary::url
