#include "proxy/engine_rules.h"

#include <array>
#include <string>
#include <string_view>

#include "proxy/validation.h"

namespace tessary::proxy {
namespace {

struct Network {
  IpAddress address;
  std::uint8_t prefix;
};

// The networks of local_network, IPv4 first.
const std::array<Network, 8>& local_networks() {
  // Built once on first use and shared by every later call.
  static const std::array<Network, 8> networks = {
      Network{IpAddress::v4(127, 0, 0, 0), 8},
      Network{IpAddress::v4(10, 0, 0, 0), 8},
      Network{IpAddress::v4(172, 16, 0, 0), 12},
      Network{IpAddress::v4(192, 168, 0, 0), 16},
      Network{IpAddress::v4(169, 254, 0, 0), 16},
      Network{IpAddress::v6({0, 0, 0, 0, 0, 0, 0, 1}), 128},
      Network{IpAddress::v6({0xfe80, 0, 0, 0, 0, 0, 0, 0}), 10},
      Network{IpAddress::v6({0xfc00, 0, 0, 0, 0, 0, 0, 0}), 7},
  };
  return networks;
}

std::string address_entry(const IpAddress& address) {
  if (address.family == IpAddress::Family::V4) return ip_address_text(address);
  // An IPv6 address is written inside brackets, as in "[::1]".
  return "[" + ip_address_text(address) + "]";
}

// The network address is written as given: bits past the prefix stay.
std::string cidr_entry(const IpAddress& network, std::uint8_t prefix) {
  return address_entry(network) + "/" + std::to_string(prefix);
}

class BypassList {
 public:
  void add(std::string_view entry) {
    // The comma goes only between entries, so a list with no entries yields an empty string.
    if (any_) text_ += ',';
    text_ += entry;
    any_ = true;
  }
  // Moves the text out, so the list is not meant to be used afterwards.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  bool any_ = false;
};

void expand(const ProxyBypassRule& rule, BypassList& out) {
  switch (rule.kind) {
    case ProxyBypassRule::Kind::Host: out.add(rule.text); return;
    case ProxyBypassRule::Kind::Suffix:
      // A suffix covers the bare name and every subdomain: "example.com" adds "example.com" and
      // "*.example.com".
      out.add(rule.text);
      out.add("*." + rule.text);
      return;
    case ProxyBypassRule::Kind::Ip: out.add(address_entry(rule.address)); return;
    case ProxyBypassRule::Kind::Cidr: out.add(cidr_entry(rule.address, rule.prefix)); return;
    case ProxyBypassRule::Kind::LocalNetwork:
      // Local networks expand to the "<local>" token, the localhost and .local names, and the
      // eight networks above as CIDR entries.
      out.add("<local>");
      out.add("localhost");
      out.add("*.localhost");
      out.add("*.local");
      for (const Network& network : local_networks()) {
        out.add(cidr_entry(network.address, network.prefix));
      }
      return;
  }
}

std::string proxy_rule(const ProxyConfig& config) {
  std::string scheme;
  switch (config.kind) {
    case ProxyConfig::Kind::None: return "direct://";
    case ProxyConfig::Kind::Http: scheme = "http://"; break;
    case ProxyConfig::Kind::Https: scheme = "https://"; break;
    case ProxyConfig::Kind::Socks5: scheme = "socks5://"; break;
  }
  return scheme + config.host + ":" + std::to_string(config.port);
}

CoreError local_dns_refused() {
  CoreError error = core_error_new(
      ErrorCode::DnsPolicyViolation,
      "A SOCKS5 proxy that resolves names locally would leak every site you visit to your DNS "
      "resolver.");
  error = with_diagnostic(std::move(error), "proxy_error", "socks5 with remote_dns disabled");
  return with_diagnostic(std::move(error), "remedy",
                         "enable remote DNS, or use a proxy type that tunnels resolution");
}

}  // namespace

Result<EngineProxyRules> proxy_rules_for_engine(const ProxySettings& settings) {
  TRY(validate_proxy_settings(settings));
  const ProxyConfig& config = settings.config;
  // Checked only after validation has passed.
  if (config.kind == ProxyConfig::Kind::Socks5 && !config.remote_dns) {
    return unexpected(local_dns_refused());
  }
  EngineProxyRules rules;
  rules.proxy_rules = proxy_rule(config);
  // A direct configuration gets no bypass list.
  if (config.kind != ProxyConfig::Kind::None) {
    BypassList list;
    for (const ProxyBypassRule& rule : settings.bypass) expand(rule, list);
    rules.proxy_bypass_rules = list.take();
  }
  return rules;
}

ProxySettings applicable_proxy_settings(const std::optional<ProxySettings>& profile_proxy,
                                        const std::optional<ProxySettings>& container_proxy) {
  // Not merged field by field: any container setting discards the whole profile setting.
  if (container_proxy) return *container_proxy;
  if (profile_proxy) return *profile_proxy;
  return ProxySettings{};
}

Result<std::optional<EngineProxyRules>> effective_engine_proxy_rules(
    const std::optional<ProxySettings>& profile_proxy,
    const std::optional<ProxySettings>& container_proxy) {
  const ProxySettings settings = applicable_proxy_settings(profile_proxy, container_proxy);
  // A direct configuration yields an empty optional and is never validated.
  if (settings.config.kind == ProxyConfig::Kind::None) return std::optional<EngineProxyRules>{};
  TRY_ASSIGN(EngineProxyRules rules, proxy_rules_for_engine(settings));
  return std::optional<EngineProxyRules>(std::move(rules));
}

}  // namespace tessary::proxy
