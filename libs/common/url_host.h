// Pieces of the URL Standard's host parser that both the address parser
// and the filter engine's request parser read hosts with: percent escapes,
// the code points no domain may hold, IPv4 numbers and IPv6 addresses, and
// the texts an address host is written back as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// Percent-decodes to bytes: "%" with two hexadecimal digits becomes that
// byte, any other "%" stays.
std::string percent_decode(std::string_view input);

// The forbidden domain code points among ASCII bytes: C0 controls, space,
// "#", "%", "/", ":", "<", ">", "?", "@", "[", "\", "]", "^", "|" and DEL.
constexpr bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7F) return true;
  switch (c) {
    case '#': case '%': case '/': case ':': case '<': case '>': case '?': case '@': case '[':
    case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Whether a domain "ends in a number": its last label (one trailing "." left
// out) is all digits or reads as an IPv4 number. The host parser then reads
// the whole domain as an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// The test before `ends_in_a_number`, cheap enough for every host: a
// domain that ends in a number has a last label (one trailing "." left
// out) that begins with a digit and ends in a hexadecimal digit or in the
// "x" of "0x". Most names fail at their last byte.
constexpr bool may_end_in_a_number(std::string_view domain) {
  std::size_t end = domain.size();
  if (end != 0 && domain[end - 1] == '.') --end;
  if (end == 0) return false;
  // Under `| 0x20` digits keep their bytes and capitals become small ones.
  const unsigned last = static_cast<unsigned char>(domain[end - 1]) | 0x20u;
  if (last - '0' > unsigned{'9' - '0'} && last - 'a' > unsigned{'f' - 'a'} && last != 'x') return false;
  std::size_t start = end - 1;
  while (start != 0 && domain[start - 1] != '.') --start;
  return domain[start] >= '0' && domain[start] <= '9';
}

// Hosts of addresses: one to four parts, each decimal, octal ("0" prefix) or
// hexadecimal ("0x" prefix), the last filling the remaining bytes; one
// trailing "." is allowed.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

// An IPv6 address as eight 16-bit pieces, most significant first.
using Ipv6Pieces = std::array<std::uint16_t, 8>;

// Hosts of addresses: the text inside the brackets, with "::" compression
// and an optional dotted IPv4 tail.
std::optional<Ipv6Pieces> parse_ipv6(std::string_view input);

// Dotted decimal.
std::string serialize_ipv4(std::uint32_t address);

// How an IPv4-mapped address (::ffff:a.b.c.d) is written: in hexadecimal
// pieces like every other address (hosts of addresses), or with a dotted
// tail (the RFC 5952 form that proxy rules use).
enum class MappedIpv4 : std::uint8_t { AsHex, AsDotted };
// Lower-case hexadecimal without leading zeros or brackets, the first
// longest run of two or more zero pieces written as "::".
std::string serialize_ipv6(const Ipv6Pieces& address, MappedIpv4 mapped = MappedIpv4::AsHex);

// The IPv4 address that an IPv4-mapped IPv6 address (::ffff:a.b.c.d, the
// block ::ffff:0:0/96) stands for. Nothing for every other address: ::1,
// IPv4-translated (::ffff:0:a.b.c.d), NAT64 (64:ff9b::a.b.c.d) and
// IPv4-compatible (::a.b.c.d) addresses are IPv6 addresses of their own.
std::optional<std::uint32_t> mapped_ipv4(const Ipv6Pieces& address);

// An IPv6 address in square brackets, as the host of an address holds one:
// the whole text, nothing before "[" or after "]".
std::optional<Ipv6Pieces> parse_bracketed_ipv6(std::string_view host);

// A host that begins with "[" is an IPv6 address in brackets or no host:
// appends "[", the address in its one text and "]" to `out` and answers
// true, or answers false and leaves `out` as it was.
bool append_bracketed_ipv6(std::string& out, std::string_view host);
// The same, except that an IPv4-mapped address is written as the IPv4
// address it stands for, in dotted decimal and without brackets. A browser
// that opens [::ffff:a.b.c.d] connects to a.b.c.d, so where hosts are
// compared by the server they reach (the filter engine's request and page
// hosts, the same-site test) the two spellings must be one host.
bool append_bracketed_ipv6_unmapped(std::string& out, std::string_view host);

// What a domain that a host parser has written turns out to be.
enum class DomainKind : std::uint8_t { Name, Ipv4, NoAddress };
// `finish_domain` past its cheap test, for a domain that may end in a
// number.
DomainKind finish_number_domain(std::string& out, std::size_t start);
// For the domain written to `out` from `start` on: a name unless it ends in
// a number; then it must read as an IPv4 address, which takes its place in
// dotted decimal (Ipv4), or it is no host (NoAddress, `out` cut back to
// `start`). Only the last byte is looked at for most names, and only the
// last label for the others.
inline DomainKind finish_domain(std::string& out, std::size_t start) {
  if (!may_end_in_a_number(std::string_view(out).substr(start))) return DomainKind::Name;
  return finish_number_domain(out, start);
}

}  // namespace tessary
