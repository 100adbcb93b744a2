// The limits every host name of the DNS keeps to, and the shape of its names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary {

// The longest domain name the DNS carries, in bytes of its text form without
// a final ".": 255 bytes on the wire, less the first label's length byte and
// the root's empty label. No public suffix, and no suffix of a host that
// could name one, is longer.
inline constexpr std::size_t kLongestDomainName = 253;

// The longest label: the length byte in front of a label holds at most 63.
inline constexpr std::size_t kLongestDnsLabel = 63;

// The first thing that keeps a text from being a host name of the DNS's
// shape.
enum class DnsNameFault : std::uint8_t {
  Empty,            // no text at all
  TooLong,          // longer than kLongestDomainName
  EmptyLabel,       // two dots in a row, or a dot at either end
  LongLabel,        // a label longer than the rules allow
  LabelCharacter,   // a byte other than an ASCII letter, digit, "-" or "_"
  LabelEdgeHyphen,  // a label that starts or ends with "-", where the rules refuse it
};

// How strictly labels are read. The defaults are the DNS's own limits with
// a hyphen allowed anywhere; a name that only ever stands for itself (a
// certificate host) may allow longer labels, one that must name a real
// host on a network may refuse hyphens at a label's ends.
struct DnsLabelRules {
  std::size_t longest_label = kLongestDnsLabel;
  bool hyphen_at_label_ends = true;
};

// The first fault of `name`, or nothing when it is a host name: first its
// length, then each label from left to right, each for being empty, its
// length, its bytes and (where the rules refuse it) a hyphen at either end.
// The name is read as written: a final "." leaves an empty label (callers
// that allow one drop it first), letters of either case pass, and so do
// labels that are all digits (callers that tell addresses from names do so
// themselves).
std::optional<DnsNameFault> dns_name_fault(std::string_view name, DnsLabelRules rules = {});

inline bool is_dns_name(std::string_view name, DnsLabelRules rules = {}) {
  return !dns_name_fault(name, rules).has_value();
}

// `name` without one final "." ("example.com." names the same host as
// "example.com").
constexpr std::string_view without_final_dot(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  return name;
}

}  // namespace tessary
