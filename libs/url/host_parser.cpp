// The URL Standard's host parser: IPv6 in brackets, opaque hosts of
// non-special addresses, and domains (IDNA to ASCII, then IPv4 numbers when
// the last label is a number).


#include <algorithm>
#include <array>
#include <climits>

#include "common/idna.h"
#include "url/ascii.h"
#include "url/encoding.h"
#include "url/host_append.h"
#include "url/whatwg.h"

namespace tessary::url {
namespace {

enum : unsigned char { kForbiddenHost = 1, kForbiddenDomain = 2, kUpper = 4, kNeedsDecoding = 8 };

constexpr std::array<unsigned char, 256> make_host_table() {
  std::array<unsigned char, 256> t{};
  for (char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
    t[static_cast<unsigned char>(c)] |= kForbiddenHost | kForbiddenDomain;
  for (int b = 0; b <= 0x1F; ++b) t[b] |= kForbiddenDomain;
  t['%'] |= kForbiddenDomain | kNeedsDecoding;
  t[0x7F] |= kForbiddenDomain;
  for (int b = 'A'; b <= 'Z'; ++b) t[b] |= kUpper;
  for (int b = 0x80; b <= 0xFF; ++b) t[b] |= kNeedsDecoding;
  return t;
}
constexpr std::array<unsigned char, 256> kHostTable = make_host_table();

bool is_forbidden_host_code_point(char c) {
  return kHostTable[static_cast<unsigned char>(c)] & kForbiddenHost;
}
bool is_forbidden_domain_code_point(char c) {
  return kHostTable[static_cast<unsigned char>(c)] & kForbiddenDomain;
}

// ASCII text none of whose labels begins with "xn--" (any case): the
// standard's domain to ASCII is then ASCII lower-casing.
bool needs_idna(std::string_view domain) {
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    char c = domain[i];
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (c == '.') {
      label_start = i + 1;
    } else if (i == label_start + 3 && c == '-' && domain[i - 1] == '-' &&
               ascii::lower(domain[i - 2]) == 'n' && ascii::lower(domain[i - 3]) == 'x') {
      return true;
    }
  }
  return false;
}

// The IPv4 number parser: nullopt on failure; values above 2^32 saturate.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16) {
      if (!ascii::is_hex_digit(c)) return std::nullopt;
      digit = ascii::hex_value(c);
    } else {
      if (!ascii::is_digit(c) || c - '0' >= radix) return std::nullopt;
      digit = c - '0';
    }
    value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
    if (value > 0x1FFFFFFFFull) value = 0x1FFFFFFFFull;  // too big either way
  }
  return value;
}

// The standard's "ends in a number": the last label (ignoring one trailing
// empty label) is all digits or parses as an IPv4 number.
bool ends_in_a_number(std::string_view domain) {
  if (domain.ends_with('.')) domain.remove_suffix(1);
  std::size_t dot = domain.rfind('.');
  std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), ascii::is_digit)) return true;
  return parse_ipv4_number(last).has_value();
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = input.find('.', start);
    std::string_view part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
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
  if (last >= (1ull << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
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
    while (length < 4 && p < n && ascii::is_hex_digit(input[p])) {
      value = value * 16 + static_cast<unsigned>(ascii::hex_value(input[p]));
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

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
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

Expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (!needs_idna(domain)) {
    result.assign(domain);
    for (char& c : result) c = ascii::lower(c);
  } else {
    auto converted = uts46_to_ascii(domain);
    if (!converted || converted->had_errors) return unexpected(ParseError::IdnaError);
    result = std::move(converted->text);
  }
  if (result.empty()) return unexpected(ParseError::EmptyHost);
  return result;
}

DomainToUnicode domain_to_unicode(std::string_view domain) {
  auto converted = uts46_to_unicode(domain);
  if (!converted) return {std::string(domain), true};
  return {std::move(converted->text), converted->had_errors};
}

Expected<HostType, ParseError> append_host(std::string& out, std::string_view input,
                                           bool is_opaque) {
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) return unexpected(ParseError::InvalidIpv6Address);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return unexpected(ParseError::InvalidIpv6Address);
    out.push_back('[');
    out += serialize_ipv6(*address);
    out.push_back(']');
    return HostType::Ipv6;
  }
  if (is_opaque) {
    if (input.empty()) return HostType::Empty;
    for (char c : input)
      if (is_forbidden_host_code_point(c)) return unexpected(ParseError::InvalidDomainCharacter);
    percent_encode_append(out, input, EncodeSet::C0Control);
    return HostType::Opaque;
  }
  if (input.empty()) return unexpected(ParseError::EmptyHost);

  const std::size_t start = out.size();
  // The common case: plain ASCII without escapes or "xn--" labels is only
  // lower-cased, written straight to the output.
  out.append(input);
  char* text = out.data() + start;
  bool plain = true;
  bool forbidden = false;
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char cls = kHostTable[static_cast<unsigned char>(text[i])];
    if (cls & kNeedsDecoding) {
      plain = false;
      break;
    }
    if (cls & kUpper) text[i] = static_cast<char>(text[i] + 32);
    if (cls & kForbiddenDomain) forbidden = true;
    if (text[i] == '.') {
      label_start = i + 1;
    } else if (text[i] == '-' && i == label_start + 3 && text[i - 1] == '-' &&
               text[i - 2] == 'n' && text[i - 3] == 'x') {
      plain = false;
      break;
    }
  }
  if (plain && forbidden) {
    out.resize(start);
    return unexpected(ParseError::InvalidDomainCharacter);
  }
  if (!plain) {
    out.resize(start);
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
      decoded = percent_decode(input);
      domain = decoded;
    }
    std::string sanitized;
    if (std::any_of(domain.begin(), domain.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      sanitized = utf8_decode_lossy(domain);
      domain = sanitized;
    }
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return unexpected(ascii.error());
    for (char c : *ascii)
      if (is_forbidden_domain_code_point(c)) return unexpected(ParseError::InvalidDomainCharacter);
    out += *ascii;
  }
  std::string_view domain(out.data() + start, out.size() - start);
  if (ends_in_a_number(domain)) {
    auto address = parse_ipv4(domain);
    out.resize(start);
    if (!address) return unexpected(ParseError::InvalidIpv4Address);
    out += serialize_ipv4(*address);
    return HostType::Ipv4;
  }
  return HostType::Domain;
}

Expected<Host, ParseError> parse_host(std::string_view input, bool is_opaque) {
  Host host;
  auto type = append_host(host.text, input, is_opaque);
  if (!type) return unexpected(type.error());
  host.type = *type;
  return host;
}

}  // namespace tessary::url
