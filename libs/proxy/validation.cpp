#include "proxy/validation.h"

#include <algorithm>
#include <string>

#include "common/ascii.h"
#include "common/dns_name.h"
#include "common/text.h"
#include "common/url_host.h"
#include "url/ip_address.h"

namespace tessary::proxy {
namespace {

bool contains_white_space(std::string_view text) {
  if (!is_valid_utf8(text)) {
    // Never the case for text read from JSON; look at the ASCII blanks only.
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80 && is_unicode_white_space(byte)) {
        return true;
      }
    }
    return false;
  }
  for (std::size_t pos = 0; pos < text.size();) {
    if (is_unicode_white_space(decode_utf8(text, pos))) return true;
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  if (is_valid_utf8(text)) return trim_unicode_white_space(text);
  return text;
}

// Bypass hosts must name real hosts of a network: DNS labels, none of them
// starting or ending with a hyphen.
constexpr DnsLabelRules kBypassLabels{.hyphen_at_label_ends = false};

// The host goes verbatim into the engine's proxy rule, where ";", "=", ",",
// "*", "<", "|" and the like are rule syntax: a host such as "a;https=direct"
// would make the engine read a different configuration. So a host must be a
// bracketed IPv6 literal, or a DNS name (ASCII letters, digits, "-" and "_"
// in labels of 1 to 63 bytes, at most 253 bytes in all, one final "."
// allowed) that is an IPv4 address when its last label is a number: what
// "..", "a..b" or "1.2.3.4.5" would name depends on whoever reads the rule.
bool is_host_name_or_address(std::string_view host) {
  if (host.front() == '[' && host.back() == ']') {
    return url::is_strict_ipv6(host.substr(1, host.size() - 2));
  }
  const std::string_view name = without_final_dot(host);
  if (!is_dns_name(name)) return false;
  return !ends_in_a_number(name) || url::parse_strict_ipv4(name).has_value();
}

std::optional<std::string_view> proxy_host_problem(const ProxyConfig& config) {
  const std::string_view host = config.host;
  if (trimmed(host).empty()) return "The proxy host is empty.";
  if (host.find('/') != std::string_view::npos) {
    return "The proxy host must be a bare host, without a scheme or path.";
  }
  const bool bracketed = host.front() == '[' && host.back() == ']';
  if (host.find(':') != std::string_view::npos && !bracketed) {
    return "The proxy host must not contain a port; set the port field.";
  }
  if (contains_white_space(host)) return "The proxy host must not contain spaces.";
  if (config.port == 0) return "The proxy port must not be zero.";
  if (!is_host_name_or_address(host)) {
    return "The proxy host must be a host name or an IP address.";
  }
  return std::nullopt;
}

std::string_view bypass_fault_reason(DnsNameFault fault) {
  switch (fault) {
    case DnsNameFault::Empty: return "the host is empty";
    case DnsNameFault::TooLong: return "the host is longer than 253 characters";
    case DnsNameFault::EmptyLabel: return "the host has an empty label";
    case DnsNameFault::LongLabel: return "a label is longer than 63 characters";
    case DnsNameFault::LabelCharacter:
      return "a label has a character that is not a letter, digit, hyphen or underscore";
    case DnsNameFault::LabelEdgeHyphen: return "a label starts or ends with a hyphen";
  }
  return "the host has an empty label";
}

std::optional<std::string_view> bypass_rule_problem(const ProxyBypassRule& rule) {
  switch (rule.kind) {
    case ProxyBypassRule::Kind::Ip:
    case ProxyBypassRule::Kind::LocalNetwork: return std::nullopt;
    case ProxyBypassRule::Kind::Cidr:
      if (rule.prefix > rule.address.bit_length()) {
        return "the prefix length is longer than the address";
      }
      return std::nullopt;
    case ProxyBypassRule::Kind::Host:
    case ProxyBypassRule::Kind::Suffix: return bypass_host_problem(rule.text);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> bypass_host_problem(std::string_view text) {
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text.empty()) return bypass_fault_reason(DnsNameFault::Empty);
  if (text.size() > kLongestDomainName) return bypass_fault_reason(DnsNameFault::TooLong);
  if (text.find(':') != std::string_view::npos) {
    return "a bypass rule must not carry a port; write the host on its own";
  }
  if (auto fault = dns_name_fault(text, kBypassLabels)) return bypass_fault_reason(*fault);
  const std::string_view last_label = text.substr(text.rfind('.') + 1);
  if (std::all_of(last_label.begin(), last_label.end(), is_ascii_digit)) {
    return "the rule ends in a numeric label; it looks like a mistyped IP address";
  }
  return std::nullopt;
}

Result<void> validate_proxy_settings(const ProxySettings& settings) {
  if (settings.config.kind != ProxyConfig::Kind::None) {
    if (auto problem = proxy_host_problem(settings.config)) {
      return unexpected(with_diagnostic(core_error_new(ErrorCode::InvalidUrl, *problem), "host",
                                        settings.config.host));
    }
  }
  for (const ProxyBypassRule& rule : settings.bypass) {
    if (auto reason = bypass_rule_problem(rule)) {
      return unexpected(with_diagnostic(
          core_error_new(ErrorCode::InvalidUrl, "That proxy bypass rule could not be understood."),
          "bypass_error", *reason));
    }
  }
  return {};
}

}  // namespace tessary::proxy
