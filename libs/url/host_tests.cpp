// Loopback and private-network tests on host text, with strict readings of
// IPv4 and IPv6 address texts.

#include <arpa/inet.h>

#include <cstring>

#include "url/ascii.h"
#include "url/host.h"

namespace tessary::url {
namespace {

// inet_pton needs a terminated string; address texts are short.
bool to_c_string(std::string_view text, char (&buffer)[64]) {
  if (text.size() >= sizeof buffer || text.find('\0') != std::string_view::npos) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
}

std::optional<in6_addr> parse_strict_ipv6(std::string_view text) {
  char buffer[64];
  in6_addr address{};
  if (!to_c_string(text, buffer) || inet_pton(AF_INET6, buffer, &address) != 1) return std::nullopt;
  return address;
}

std::string_view strip_brackets(std::string_view host) {
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);
  return host;
}

bool in_ipv4_range(std::uint32_t address, std::uint32_t network, int prefix) {
  std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return (address & mask) == network;
}

}  // namespace

std::optional<std::uint32_t> parse_strict_ipv4(std::string_view text) {
  // inet_pton's AF_INET form is exactly this: four decimal numbers from 0 to
  // 255, no leading zeros, nothing else.
  char buffer[64];
  in_addr address{};
  if (!to_c_string(text, buffer) || inet_pton(AF_INET, buffer, &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

bool is_strict_ipv6(std::string_view text) { return parse_strict_ipv6(text).has_value(); }

bool is_loopback_host(std::string_view host) {
  if (ascii::iequals(host, "localhost")) return true;
  if (host.size() >= 10 && ascii::iends_with(host, ".localhost")) return true;
  std::string_view address = strip_brackets(host);
  if (auto v4 = parse_strict_ipv4(address)) return (*v4 >> 24) == 127;
  if (auto v6 = parse_strict_ipv6(address)) {
    static const in6_addr kLoopback = IN6ADDR_LOOPBACK_INIT;
    return std::memcmp(&*v6, &kLoopback, sizeof kLoopback) == 0;
  }
  return false;
}

bool is_private_host(std::string_view host) {
  if (is_loopback_host(host)) return true;
  if (ascii::iequals(host, "local")) return true;
  if (host.size() >= 6 && ascii::iends_with(host, ".local")) return true;
  std::string_view address = strip_brackets(host);
  if (auto v4 = parse_strict_ipv4(address)) {
    return in_ipv4_range(*v4, 0x0A000000, 8) || in_ipv4_range(*v4, 0xAC100000, 12) ||
           in_ipv4_range(*v4, 0xC0A80000, 16) || in_ipv4_range(*v4, 0xA9FE0000, 16);
  }
  if (auto v6 = parse_strict_ipv6(address)) {
    const std::uint8_t first = v6->s6_addr[0], second = v6->s6_addr[1];
    return (first & 0xFE) == 0xFC || (first == 0xFE && (second & 0xC0) == 0x80);
  }
  return false;
}

}  // namespace tessary::url
