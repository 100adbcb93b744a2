#include "url/site.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/ascii.h"
#include "common/dns_name.h"
#include "common/url_host.h"
#include "url/host_tests.h"
#include "url/idna.h"
#include "url/ip_address.h"
#include "url/public_suffix.h"

namespace tessary::url {
namespace {

// What a host text stands for when sites are compared, or nothing when it
// is no host. A text such as "evil.com/x.bank.com" or "user@x.bank.com"
// ends in a registrable domain it does not belong to: in an address, the
// part that names the host is the one before the "/" or after the "@".
std::optional<std::string> site_of(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.starts_with('[')) {
    if (!is_bracketed_ipv6(text)) return std::nullopt;
    return ascii_lowered(text);
  }
  auto ascii = domain_to_ascii(text);
  if (!ascii) return std::nullopt;
  if (std::ranges::any_of(*ascii, is_forbidden_domain_code_point)) return std::nullopt;
  std::string host = std::move(*ascii);
  if (host.ends_with('.')) host.pop_back();
  if (host.empty()) return std::nullopt;
  if (ends_in_a_number(host)) {
    if (!parse_ipv4(host)) return std::nullopt;
    return host;
  }
  // Only a DNS name is looked up in the suffix list, as the filter engine
  // does: "evil.com,x.bank.com" is one opaque name, not a host of bank.com.
  if (is_dns_name(host)) {
    if (std::optional<std::string> domain = registrable_domain(host)) return domain;
  }
  return host;
}

}  // namespace

bool same_site(std::string_view host_a, std::string_view host_b) {
  const std::optional<std::string> site_a = site_of(host_a);
  if (!site_a) return false;
  const std::optional<std::string> site_b = site_of(host_b);
  return site_b && *site_a == *site_b;
}

}  // namespace tessary::url
