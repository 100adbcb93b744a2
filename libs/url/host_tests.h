// Whether a host is loopback or on a private network: pure tests on host
// text that the safety components share, and that never fail.
#pragma once

#include <string_view>

namespace tessary::url {

// localhost, *.localhost, 127.0.0.0/8 and ::1. Brackets and letter case are
// accepted.
bool is_loopback_host(std::string_view host);
// Loopback, local, *.local, 10/8, 172.16/12, 192.168/16, 169.254/16, fc00::/7
// and fe80::/10.
bool is_private_host(std::string_view host);

// An IPv6 address in square brackets, as the host of an address holds one
// (parse_ipv6): the whole text, nothing before "[" or after "]".
bool is_bracketed_ipv6(std::string_view host);

}  // namespace tessary::url
