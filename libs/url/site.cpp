#include "url/site.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/dns_name.h"
#include "common/url_host.h"
#include "url/idna.h"
#include "url/public_suffix.h"

namespace tessary::url {
namespace {

// What a host text stands for when sites are compared, or nothing when it
// is no host. A text such as "evil.com/x.bank.com" or "user@x.bank.com"
// ends in a registrable domain it does not belong to: in an address, the
// part that names the host is the one before the "/" or after the "@".
std::optional<std::string> site_of(std::string_view text) {
  if (text.empty()) return std::string();
  // An address stands for itself in its one text, as the filter engine
  // writes it: "[0:0::1]" is "[::1]", "127.1" and "0x7f.0.0.1" are
  // "127.0.0.1", and an IPv4-mapped address is the IPv4 address it stands
  // for ("[::ffff:7f00:1]" is "127.0.0.1").
  if (text.starts_with('[')) {
    std::string address;
    if (!append_bracketed_ipv6_unmapped(address, text)) return std::nullopt;
    return address;
  }
  auto ascii = domain_to_ascii(text);
  if (!ascii) return std::nullopt;
  if (std::ranges::any_of(*ascii, is_forbidden_domain_code_point)) return std::nullopt;
  std::string host = std::move(*ascii);
  if (host.ends_with('.')) host.pop_back();
  if (host.empty()) return std::nullopt;
  switch (finish_domain(host, 0)) {
    case DomainKind::NoAddress: return std::nullopt;
    case DomainKind::Ipv4: return host;
    case DomainKind::Name: break;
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
