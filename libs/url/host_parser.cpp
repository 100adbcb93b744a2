// The URL Standard's host parser: IPv6 in brackets, opaque hosts of
// non-special addresses, and domains (IDNA to ASCII, then IPv4 numbers when
// the last label is a number).

#include <algorithm>
#include <array>
#include <climits>

#include "common/ascii.h"
#include "common/idna.h"
#include "common/url_host.h"
#include "url/ascii.h"
#include "url/encoding.h"
#include "url/host_append.h"
#include "url/idna.h"
#include "url/scan.h"

namespace tessary::url {
namespace {

// Flags kept per byte of the host; one byte can carry several, so each is tested with a mask.
enum : unsigned char { kForbiddenHost = 1, kForbiddenDomain = 2, kUpper = 4, kNeedsDecoding = 8 };

// Builds the table at compile time, so each later byte test is a single lookup.
constexpr std::array<unsigned char, 256> make_host_table() {
  std::array<unsigned char, 256> t{};
  // The length 17 is given because the text begins with a NUL, which would otherwise end the view
  // at once.
  for (char c : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
    t[static_cast<unsigned char>(c)] |= kForbiddenHost;
  for (int b = 0; b <= 0x7F; ++b)
    if (tessary::is_forbidden_domain_code_point(static_cast<char>(b))) t[b] |= kForbiddenDomain;
  t['%'] |= kNeedsDecoding;
  for (int b = 'A'; b <= 'Z'; ++b) t[b] |= kUpper;
  // Bytes from 0x80 up, like '%', send the host to the decoding path.
  for (int b = 0x80; b <= 0xFF; ++b) t[b] |= kNeedsDecoding;
  return t;
}
constexpr std::array<unsigned char, 256> kHostTable = make_host_table();

bool is_forbidden_host_code_point(char c) {
  return kHostTable[static_cast<unsigned char>(c)] & kForbiddenHost;
}
// Within this file this hides the common function of the same name, which is why the table build
// names that one in full.
bool is_forbidden_domain_code_point(char c) {
  return kHostTable[static_cast<unsigned char>(c)] & kForbiddenDomain;
}

// The domain written from `start` on is done unless it ends in a number:
// then it must read as an IPv4 address, written in its place.
Expected<HostType, ParseError> finish_domain(std::string& out, std::size_t start) {
  switch (tessary::finish_domain(out, start)) {
    case DomainKind::Name:
      return HostType::Domain;
    case DomainKind::Ipv4:
      return HostType::Ipv4;
    case DomainKind::NoAddress:
      break;
  }
  return unexpected(ParseError::InvalidIpv4Address);
}

}  // namespace

// Brackets are tried before the form, so an IPv6 address reads the same in both forms; an empty
// input is a host only in the opaque form.
Expected<HostType, ParseError> append_host(std::string& out, std::string_view input,
                                           HostForm form, std::size_t readable) {
  if (input.starts_with('[')) {
    if (!append_bracketed_ipv6(out, input)) return unexpected(ParseError::InvalidIpv6Address);
    return HostType::Ipv6;
  }
  if (form == HostForm::Opaque) {
    if (input.empty()) return HostType::Empty;
    for (char c : input)
      if (is_forbidden_host_code_point(c)) return unexpected(ParseError::InvalidDomainCharacter);
    percent_encode_append(out, input, EncodeSet::C0Control);
    return HostType::Opaque;
  }
  if (input.empty()) return unexpected(ParseError::EmptyHost);

  // Marks where this host begins in the output, so each failing path can cut the output back to
  // what it held before.
  const std::size_t start = out.size();
  // The common case: plain ASCII without escapes or "xn--" labels is only
  // lower-cased, written straight to the output.
  out.append(input);
  // Points into the output; this holds only while nothing more is appended.
  char* text = out.data() + start;
  bool has_dash = false;
  if (scan::lower_plain_domain(input.data(), 0, input.size(), std::max(readable, input.size()), text,
                               has_dash) &&
      !(has_dash && has_ace_label(std::string_view(text, input.size()))))
    return finish_domain(out, start);
  // Lower-cases in place and stops at the first byte that needs decoding: for "Ex%41mple.com" it
  // stops at the '%'.
  bool plain = true;
  bool forbidden = false;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned char cls = kHostTable[static_cast<unsigned char>(text[i])];
    if (cls & kNeedsDecoding) {
      plain = false;
      break;
    }
    // Adding 32 turns 'A' (65) into 'a' (97).
    if (cls & kUpper) text[i] = static_cast<char>(text[i] + 32);
    if (cls & kForbiddenDomain) forbidden = true;
  }
  // A "xn--" label must go through IDNA even when every byte is plain ASCII.
  if (plain && has_ace_label(std::string_view(text, input.size()))) plain = false;
  if (plain && forbidden) {
    out.resize(start);
    return unexpected(ParseError::InvalidDomainCharacter);
  }
  // Starts again from the input rather than the half-lowered text: percent-decoding, then a lossy
  // UTF-8 decode, then IDNA.
  if (!plain) {
    out.resize(start);
    std::string decoded;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
      decoded = percent_decode(input);
      domain = decoded;
    }
    std::string sanitized;
    if (!is_ascii(domain)) {
      sanitized = utf8_decode_lossy(domain);
      domain = sanitized;
    }
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return unexpected(ascii.error());
    // The IDNA result is checked again, since decoding can produce forbidden characters that were
    // not in the input.
    for (char c : *ascii)
      if (is_forbidden_domain_code_point(c)) return unexpected(ParseError::InvalidDomainCharacter);
    out += *ascii;
  }
  // Both paths end here with the ASCII domain in place, which finish_domain may rewrite as an IPv4
  // address.
  return finish_domain(out, start);
}

Expected<Host, ParseError> parse_host(std::string_view input, HostForm form) {
  Host host;
  auto type = append_host(host.text, input, form);
  if (!type) return unexpected(type.error());
  host.type = *type;
  return host;
}

}  // namespace tessary::url
