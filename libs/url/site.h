// Whether two hosts belong to the same site.
#pragma once

#include <string_view>

namespace tessary::url {

// Same registrable domain (byte for byte) when both hosts have one;
// otherwise the same host text. Both hosts are read in ASCII lower case
// (host names do not depend on letter case) and are not trimmed.
bool same_site(std::string_view host_a, std::string_view host_b);

}  // namespace tessary::url
