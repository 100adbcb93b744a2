/*
 * Checks whether a text has the DNS host-name shape and returns the first fault found. It checks
 * the whole length, then splits the text at each "." and checks every label in turn, each for
 * being empty, its length, its bytes and its end hyphens.
 */
#include "common/dns_name.h"

#include "common/ascii.h"

namespace tessary {
namespace {

bool is_label_byte(char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; }

std::optional<DnsNameFault> label_fault(std::string_view label, const DnsLabelRules& rules) {
  if (label.empty()) return DnsNameFault::EmptyLabel;
  if (label.size() > rules.longest_label) return DnsNameFault::LongLabel;
  for (const char c : label)
    if (!is_label_byte(c)) return DnsNameFault::LabelCharacter;
  if (!rules.hyphen_at_label_ends && (label.front() == '-' || label.back() == '-'))
    return DnsNameFault::LabelEdgeHyphen;
  return std::nullopt;
}

}  // namespace

std::optional<DnsNameFault> dns_name_fault(std::string_view name, DnsLabelRules rules) {
  if (name.empty()) return DnsNameFault::Empty;
  if (name.size() > kLongestDomainName) return DnsNameFault::TooLong;
  // Each pass checks the text up to the next dot, or all of what is left when there is no dot. For
  // "a.b." the last pass sees an empty label and returns EmptyLabel.
  for (std::string_view rest = name;;) {
    const std::size_t dot = rest.find('.');
    if (auto fault = label_fault(rest.substr(0, dot), rules)) return fault;
    if (dot == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(dot + 1);
  }
}

}  // namespace tessary
