// The web engine's proxy configuration: a proxy rule and a bypass list, built
// from checked proxy settings.
#pragma once

#include <optional>

#include "common/error.h"
#include "proxy/proxy_settings.h"

namespace tessary::proxy {

// Checks the settings (validate_proxy_settings), then builds:
//   proxy_rules: "direct://" for none, else "http://", "https://" or
//     "socks5://" followed by host, ":" and port, the host verbatim;
//   proxy_bypass_rules: empty for none, else every rule's entries joined by
//     "," in list order (a suffix also as "*." + suffix, an IPv6 address in
//     brackets, local_network as its twelve fixed entries).
// A socks5 proxy without remote DNS is refused with DnsPolicyViolation (after
// the checks, so a bad host or bypass rule is reported first).
Result<EngineProxyRules> proxy_rules_for_engine(const ProxySettings& settings);

// The settings that apply to a page: the container's whole when given, else
// the profile's, else settings of kind none. Nothing is merged.
ProxySettings applicable_proxy_settings(const std::optional<ProxySettings>& profile_proxy,
                                        const std::optional<ProxySettings>& container_proxy);

// The engine rules for the applicable settings; nullopt when their kind is
// none (bypass rules given with none are then not checked).
Result<std::optional<EngineProxyRules>> effective_engine_proxy_rules(
    const std::optional<ProxySettings>& profile_proxy,
    const std::optional<ProxySettings>& container_proxy);

}  // namespace tessary::proxy
