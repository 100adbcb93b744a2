#include "url/site.h"

#include "url/ascii.h"
#include "url/public_suffix.h"

namespace tessary::url {

bool same_site(std::string_view host_a, std::string_view host_b) {
  auto domain_a = registrable_domain(host_a);
  auto domain_b = registrable_domain(host_b);
  if (domain_a && domain_b) return *domain_a == *domain_b;
  return ascii::iequals(host_a, host_b);
}

}  // namespace tessary::url
