// Registrable domains of the address methods, by the process's one
// public-suffix decision.

#include "url/public_suffix.h"

#include "common/dns_name.h"
#include "public_suffix/public_suffix.h"
#include "url/ip_address.h"

namespace tessary::url {

std::optional<std::string> registrable_domain(std::string_view host) {
  if (host.starts_with('[')) return std::nullopt;
  if (parse_strict_ipv4(host) || is_strict_ipv6(host)) return std::nullopt;
  // One trailing "." stays outside the lookup and is kept in the answer.
  const std::optional<std::size_t> start = registrable_domain_start(without_final_dot(host));
  if (!start) return std::nullopt;
  return std::string(host.substr(*start));
}

}  // namespace tessary::url
