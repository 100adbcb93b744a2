// Whether two hosts belong to the same site.
#pragma once

#include <string_view>

namespace tessary::url {

// Same registrable domain (byte for byte) when both hosts have one;
// otherwise the same host text with ASCII case ignored. The hosts are taken
// as given, neither lowered nor trimmed.
bool same_site(std::string_view host_a, std::string_view host_b);

}  // namespace tessary::url
