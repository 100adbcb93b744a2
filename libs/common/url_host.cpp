/*
 * Parses and writes URL hosts: IPv4 addresses spelled in decimal, octal or hexadecimal numbers,
 * and IPv6 addresses in brackets. parse_ipv4 and parse_ipv6 turn text into an address, and
 * append_ipv4 and append_ipv6 write back the one text of that address. The public append functions
 * chain the two and write into the caller's string only when parsing succeeds.
 * finish_number_domain rewrites a domain in place inside `out`. mapped_ipv4 lets the unmapped
 * writer give an IPv4-mapped address as plain dotted decimal.
 */
#include "common/url_host.h"

#include <algorithm>
#include <utility>

#include "common/ascii.h"

namespace tessary {
namespace {

// The IPv4 number parser: nullopt on failure; values above 2^32 saturate.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // "0x" or "0X" means hexadecimal, and a leading 0 with more after it means octal: "0x7f" and
  // "0177" are both 127, while a lone "0" stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // A bare prefix is zero, so "0x" parses as 0.
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = ascii_hex_value(c);
    // digit >= radix rejects 8 and 9 in octal ("09") and letters in decimal ("1e").
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (value > 0x1FFFFFFFFull) value = 0x1FFFFFFFFull;  // too big either way
  }
  return value;
}

// Most significant byte first: 0x7F000001 gives 127.0.0.1.
void append_ipv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
}

void append_ipv6(std::string& out, const Ipv6Pieces& address, MappedIpv4 mapped) {
  if (mapped == MappedIpv4::AsDotted) {
    if (const std::optional<std::uint32_t> ipv4 = mapped_ipv4(address)) {
      out += "::ffff:";
      append_ipv4(out, *ipv4);
      return;
    }
  }
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best_len = 1;
  // best_len starts at 1, so a lone zero piece is never compressed, and `>` keeps the first of
  // equal runs: 1:0:0:2:0:0:0:3 compresses the three zeros, 2001:db8:0:0:1:0:0:1 the first pair.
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
  // ignore0 skips the rest of the compressed run. "::" at piece 0 gives both colons; elsewhere the
  // previous piece's ':' is the first one, so 1, 0, ..., 3 gives "1::3".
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
    // Leading hex zeros are dropped, but shift 0 always writes a digit, so a zero piece is "0".
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned d = (v >> shift) & 0xF;
      if (d != 0 || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

void append_bracketed(std::string& out, const Ipv6Pieces& address) {
  out.push_back('[');
  append_ipv6(out, address, MappedIpv4::AsHex);
  out.push_back(']');
}

}  // namespace

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out.push_back(
          static_cast<char>(ascii_hex_value(input[i + 1]) * 16 + ascii_hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

bool ends_in_a_number(std::string_view domain) {
  // The last label begins with a digit once this holds.
  if (!may_end_in_a_number(domain)) return false;
  // One trailing dot is dropped, so "127.0.0.1." looks at "1", not at an empty label.
  if (domain.ends_with('.')) domain.remove_suffix(1);
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  // An all-digit last label counts even when it is too large to be an address ("4294967296"). Any
  // other label must parse as an IPv4 number: "0x" counts, "0x7g" does not.
  if (std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  // One trailing dot is allowed; a lone "." is kept and fails on its empty parts.
  if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    std::string_view part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // A fifth part fails before it is parsed, so "1.2.3.4.5" is no address.
    if (count == 4) return std::nullopt;
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers[count++] = *n;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return std::nullopt;
  const std::uint64_t last = numbers[count - 1];
  // The last number fills every byte the earlier parts leave: with two parts, as in "127.1", it
  // may reach 2^24-1 in the low three bytes; with one part it takes all 32 bits, so 4294967296
  // fails.
  if (last >= (1ull << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<Ipv6Pieces> parse_ipv6(std::string_view input) {
  Ipv6Pieces address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) { return i < n ? input[i] : '\0'; };

  // A leading ':' must be "::". Both colons are skipped, and piece 0 is left as a zero, with
  // compress marking where the later pieces start.
  if (at(p) == ':' && p < n) {
    if (at(p + 1) != ':' || p + 1 >= n) return std::nullopt;
    p += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (p < n) {
    if (piece_index == 8) return std::nullopt;
    if (input[p] == ':') {
      // A second "::" fails.
      if (compress != -1) return std::nullopt;
      ++p;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    // At most four hex digits per piece; a fifth is neither ':' nor '.' and fails below.
    while (length < 4 && p < n && is_ascii_hex_digit(input[p])) {
      value = value * 16 + static_cast<unsigned>(ascii_hex_value(input[p]));
      ++p;
      ++length;
    }
    // A '.' means the digits just read were the first IPv4 number. The parser steps back and reads
    // dotted decimal into two pieces, so at most six pieces may come before it.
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
        if (p >= n || !is_ascii_digit(input[p])) return std::nullopt;
        while (p < n && is_ascii_digit(input[p])) {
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
      // A single ':' at the end fails.
      if (p >= n) return std::nullopt;
    } else if (p < n) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Pieces written after the "::" move to the end, and zeros fill the gap. "::" always leaves at
  // least one zero piece. For "[::1]", compress is 1 and the 1 lands in piece 1; one swap moves it
  // to piece 7.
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

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  append_ipv4(out, address);
  return out;
}

std::string serialize_ipv6(const Ipv6Pieces& address, MappedIpv4 mapped) {
  std::string out;
  append_ipv6(out, address, mapped);
  return out;
}

// Only 0:0:0:0:0:ffff:x:y is mapped, with x as the high half. Neighbours such as ::fffe:x:y,
// ::ffff:0:x:y or ::1:ffff:x:y give nullopt.
std::optional<std::uint32_t> mapped_ipv4(const Ipv6Pieces& address) {
  if (address[0] != 0 || address[1] != 0 || address[2] != 0 || address[3] != 0 || address[4] != 0 ||
      address[5] != 0xFFFF)
    return std::nullopt;
  return (std::uint32_t{address[6]} << 16) | address[7];
}

std::optional<Ipv6Pieces> parse_bracketed_ipv6(std::string_view host) {
  // Both brackets must enclose the whole host, so "[::1]x" and "[::1]:80" fail here.
  if (host.size() < 2 || !host.starts_with('[') || !host.ends_with(']')) return std::nullopt;
  return parse_ipv6(host.substr(1, host.size() - 2));
}

bool append_bracketed_ipv6(std::string& out, std::string_view host) {
  const std::optional<Ipv6Pieces> address = parse_bracketed_ipv6(host);
  if (!address) return false;
  append_bracketed(out, *address);
  return true;
}

// A mapped address is written as bare dotted decimal without brackets; any other address keeps its
// brackets and its one text.
bool append_bracketed_ipv6_unmapped(std::string& out, std::string_view host) {
  const std::optional<Ipv6Pieces> address = parse_bracketed_ipv6(host);
  if (!address) return false;
  if (const std::optional<std::uint32_t> ipv4 = mapped_ipv4(*address)) {
    append_ipv4(out, *ipv4);
  } else {
    append_bracketed(out, *address);
  }
  return true;
}

// The domain is read in place from out. When it ends in a number it is cut off whether or not it
// parses, so NoAddress leaves `out` ending at `start`, and only a parsed address is written back.
DomainKind finish_number_domain(std::string& out, std::size_t start) {
  const std::string_view domain(out.data() + start, out.size() - start);
  if (!ends_in_a_number(domain)) return DomainKind::Name;
  const std::optional<std::uint32_t> address = parse_ipv4(domain);
  out.resize(start);
  if (!address) return DomainKind::NoAddress;
  append_ipv4(out, *address);
  return DomainKind::Ipv4;
}

}  // namespace tessary
