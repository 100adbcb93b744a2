#include "proxy/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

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
    out.bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
    out.bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xff);
  }
  return out;
}

std::optional<IpAddress> parse_ip_address(std::string_view text) {
  // inet_pton needs a terminated string; an embedded NUL is never an address.
  if (text.empty() || text.size() > 64 || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string terminated(text);
  IpAddress out;
  if (::inet_pton(AF_INET, terminated.c_str(), out.bytes.data()) == 1) {
    out.family = IpAddress::Family::V4;
    return out;
  }
  if (::inet_pton(AF_INET6, terminated.c_str(), out.bytes.data()) == 1) {
    out.family = IpAddress::Family::V6;
    return out;
  }
  return std::nullopt;
}

namespace {

void append_v4(std::string& out, const std::uint8_t* octets) {
  for (int i = 0; i < 4; ++i) {
    if (i != 0) out += '.';
    out += std::to_string(octets[i]);
  }
}

void append_hex_group(std::string& out, std::uint16_t group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  bool started = false;
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (group >> shift) & 0xf;
    if (digit == 0 && !started && shift != 0) continue;
    started = true;
    out += kDigits[digit];
  }
}

bool is_v4_mapped(const std::array<std::uint8_t, 16>& bytes) {
  for (int i = 0; i < 10; ++i) {
    if (bytes[i] != 0) return false;
  }
  return bytes[10] == 0xff && bytes[11] == 0xff;
}

std::string v6_text(const std::array<std::uint8_t, 16>& bytes) {
  if (is_v4_mapped(bytes)) {
    std::string out = "::ffff:";
    append_v4(out, bytes.data() + 12);
    return out;
  }
  std::array<std::uint16_t, 8> groups{};
  for (std::size_t i = 0; i < 8; ++i) {
    groups[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  }
  // The longest run of zero groups, the first among equals; a single zero
  // group is never compressed.
  std::size_t best_start = 8, best_length = 0;
  for (std::size_t i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  if (best_length < 2) best_start = 8;

  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out += "::";
      i += best_length - 1;
      continue;
    }
    if (i != 0 && i != best_start + best_length) out += ':';
    append_hex_group(out, groups[i]);
  }
  return out;
}

}  // namespace

std::string ip_address_text(const IpAddress& address) {
  if (address.family == IpAddress::Family::V4) {
    std::string out;
    append_v4(out, address.bytes.data());
    return out;
  }
  return v6_text(address.bytes);
}

}  // namespace tessary::proxy
