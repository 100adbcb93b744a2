// Registrable domains of the address methods, by the process's one
// public-suffix decision.

#include "url/public_suffix.h"

#include "public_suffix/public_suffix.h"
#include "url/ip_address.h"

namespace tessary::url {

std::optional<std::string> registrable_domain(std::string_view host) {
  if (host.starts_with('[')) return std::nullopt;
  if (parse_strict_ipv4(host) || is_strict_ipv6(host)) return std::nullopt;
  std::string_view lookup = host;
  std::size_t suffix_len = 0;
  if (lookup.ends_with('.')) {
    lookup.remove_suffix(1);
    suffix_len = 1;
  }
  suffix_len += lookup.size() - public_suffix_start(lookup);
  if (suffix_len == 0 || suffix_len > host.size() || host.size() < suffix_len + 2)
    return std::nullopt;
  // The suffix's own leading dot, then the label in front of it.
  const std::size_t suffix_dot = host.size() - suffix_len - 1;
  const std::size_t label_dot = host.rfind('.', suffix_dot == 0 ? 0 : suffix_dot - 1);
  if (suffix_dot == 0 || label_dot == std::string_view::npos || label_dot >= suffix_dot)
    return std::string(host);
  return std::string(host.substr(label_dot + 1));
}

}  // namespace tessary::url
