// Pieces of the URL Standard's host parser that both the address parser
// and the filter engine's request parser read hosts with: percent escapes,
// the code points no domain may hold, and IPv4 numbers.
#pragma once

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

// Hosts of addresses: one to four parts, each decimal, octal ("0" prefix) or
// hexadecimal ("0x" prefix), the last filling the remaining bytes; one
// trailing "." is allowed.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

}  // namespace tessary
