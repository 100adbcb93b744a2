// IPv4 and IPv6 address texts: the strict readings of settings and host
// tests (the lenient readings of hosts and the texts written back are in
// common/url_host.cpp).

#include "url/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

namespace tessary::url {
namespace {

// inet_pton needs a terminated string; address texts are short, and an
// embedded NUL is never part of one.
bool to_c_string(std::string_view text, char (&buffer)[64]) {
  if (text.size() >= sizeof buffer || text.find('\0') != std::string_view::npos) return false;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return true;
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

std::optional<Ipv6Pieces> parse_strict_ipv6(std::string_view text) {
  char buffer[64];
  in6_addr address{};
  if (!to_c_string(text, buffer) || inet_pton(AF_INET6, buffer, &address) != 1) return std::nullopt;
  Ipv6Pieces pieces{};
  for (std::size_t i = 0; i < pieces.size(); ++i)
    pieces[i] = static_cast<std::uint16_t>((address.s6_addr[2 * i] << 8) | address.s6_addr[2 * i + 1]);
  return pieces;
}

}  // namespace tessary::url
