// The checks proxy settings must pass before the engine's rules are built.
#pragma once

#include <optional>
#include <string_view>

#include "common/error.h"
#include "proxy/proxy_settings.h"

namespace tessary::proxy {

// For a kind other than none, the proxy host and port: InvalidUrl with one of
// the host messages ("The proxy host is empty.", ...) and the diagnostic
// "host". A host that passes the shape checks and the port check must still
// be a bracketed IPv6 literal, or a DNS name as bypass hosts are (one final
// "." allowed, hyphens anywhere) that is an IPv4 address when it ends in a
// number, since it is written verbatim into the engine's rule. Then, for
// every kind, each bypass rule in order: InvalidUrl "That proxy bypass rule
// could not be understood." with the diagnostic "bypass_error" naming the
// reason. The first failure is returned.
Result<void> validate_proxy_settings(const ProxySettings& settings);

// Why a host or suffix bypass rule is not a plain DNS name (trailing dots
// allowed), or nullopt when it is one.
std::optional<std::string_view> bypass_host_problem(std::string_view text);

}  // namespace tessary::proxy
