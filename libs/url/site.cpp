#include "url/site.h"

#include <string>

#include "url/ascii.h"
#include "url/public_suffix.h"

namespace tessary::url {

bool same_site(std::string_view host_a, std::string_view host_b) {
  // The suffix list's rules are in small letters: a host looked up in
  // capitals would match none of them and count its last label alone as
  // the suffix, so that EXAMPLE.COM and example.com would be two sites.
  const std::string a = ascii::lowered(host_a);
  const std::string b = ascii::lowered(host_b);
  auto domain_a = registrable_domain(a);
  auto domain_b = registrable_domain(b);
  if (domain_a && domain_b) return *domain_a == *domain_b;
  return a == b;
}

}  // namespace tessary::url
