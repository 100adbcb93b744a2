/*
 * Puts host texts into the single form used for comparison, and classifies a normalized text as a
 * host, too long, or not a host. host_shape rejects oversized text by its byte length, sends
 * bracketed text to the IPv6 check, and judges everything else by its ASCII form in domain_shape.
 */
#include "certificates/host_normalize.h"

#include "common/ascii.h"
#include "common/dns_name.h"
#include "common/text.h"
#include "url/host_tests.h"
#include "url/idna.h"
#include "url/ip_address.h"

namespace tessary::certificates {
namespace {

// A certificate host only stands for itself: its labels may be as long as
// the name.
constexpr DnsLabelRules kCertificateLabels{.longest_label = kLongestDomainName};

HostShape domain_shape(std::string_view host) {
  auto ascii = url::domain_to_ascii(host);
  if (!ascii) return HostShape::NotAHost;
  if (url::ends_in_a_number(*ascii)) {
    return url::parse_strict_ipv4(*ascii) ? HostShape::Host : HostShape::NotAHost;
  }
  const std::optional<DnsNameFault> fault = dns_name_fault(*ascii, kCertificateLabels);
  if (!fault) return HostShape::Host;
  // Only a too-long ASCII form maps to TooLong; every other fault, such as an empty label or a
  // disallowed character, is NotAHost.
  return *fault == DnsNameFault::TooLong ? HostShape::TooLong : HostShape::NotAHost;
}

}  // namespace

// Blanks are trimmed before the trailing dots are removed, so " .. \t" and "..." both become the
// empty text.
std::string normalize_host(std::string_view host) {
  std::string_view trimmed = trim_unicode_white_space(host);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  return ascii_lowered(trimmed);
}

HostShape host_shape(std::string_view normalized) {
  // Checked before any IDNA conversion, so a text of a megabyte is answered TooLong at once.
  if (normalized.size() > kLongestDomainName) return HostShape::TooLong;
  if (normalized.starts_with('[')) {
    return url::is_bracketed_ipv6(normalized) ? HostShape::Host : HostShape::NotAHost;
  }
  return domain_shape(normalized);
}

}  // namespace tessary::certificates
