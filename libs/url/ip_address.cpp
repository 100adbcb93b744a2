// IPv4 and IPv6 address texts: the lenient readings of hosts, the strict
// readings of settings and host tests, and the texts written back.

#include "url/ip_address.h"

#include <arpa/inet.h>

#include <cstring>

#include "common/ascii.h"
#include "url/ascii.h"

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

bool is_ipv4_mapped(const Ipv6Pieces& address) {
  return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0 &&
         address[4] == 0 && address[5] == 0xFFFF;
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
}

}  // namespace

std::optional<Ipv6Pieces> parse_ipv6(std::string_view input) {
  Ipv6Pieces address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };

  if (at(p) == ':' && p < n) {
    if (at(p + 1) != ':' || p + 1 >= n) return std::nullopt;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (p < n) {
    if (piece_index == 8) return std::nullopt;
    if (input[p] == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < n && is_ascii_hex_digit(input[p])) {
      value = value * 16 + static_cast<unsigned>(ascii_hex_value(input[p]));
      ++p;
      ++length;
    }
    if (p < n && input[p] == '.') {
      if (length == 0) return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (p < n) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (p >= n || !ascii::is_digit(input[p])) return std::nullopt;
        while (p < n && ascii::is_digit(input[p])) {
          int number = input[p] - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (p < n && input[p] == ':') {
      ++p;
      if (p >= n) return std::nullopt;
    } else if (p < n) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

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

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  append_ipv4(out, address);
  return out;
}

std::string serialize_ipv6(const Ipv6Pieces& address, MappedIpv4 mapped) {
  if (mapped == MappedIpv4::AsDotted && is_ipv4_mapped(address)) {
    std::string out = "::ffff:";
    append_ipv4(out, (std::uint32_t{address[6]} << 16) | address[7]);
    return out;
  }
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) {
      best_len = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (v >> shift) & 0xF;
      if (d != 0 || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}


}  // namespace tessary::url
