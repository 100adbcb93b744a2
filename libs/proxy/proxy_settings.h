// A profile's or a container's proxy settings: the proxy to use, the hosts
// and networks that bypass it, and a reference to stored credentials.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "proxy/ip_address.h"

namespace tessary::proxy {

// The proxy itself. Only http, https and socks5 use the host and port, and
// only socks5 uses remote_dns (names are resolved by the proxy).
struct ProxyConfig {
  enum class Kind : std::uint8_t {
    None = 0,
    Http = 1,
    Https = 2,
    Socks5 = 3,
  };
  Kind kind = Kind::None;
  std::string host;
  std::uint16_t port = 0;
  bool remote_dns = false;

  static ProxyConfig none() { return {}; }
  static ProxyConfig http(std::string host, std::uint16_t port) {
    return {Kind::Http, std::move(host), port, false};
  }
  static ProxyConfig https(std::string host, std::uint16_t port) {
    return {Kind::Https, std::move(host), port, false};
  }
  static ProxyConfig socks5(std::string host, std::uint16_t port, bool remote_dns) {
    return {Kind::Socks5, std::move(host), port, remote_dns};
  }

  friend bool operator==(const ProxyConfig&, const ProxyConfig&) = default;
};

// One host or network that is reached without the proxy. `text` is used by
// host and suffix, `address` by ip and cidr (the network), `prefix` by cidr.
struct ProxyBypassRule {
  enum class Kind : std::uint8_t {
    Host = 0,
    Suffix = 1,
    Ip = 2,
    Cidr = 3,
    LocalNetwork = 4,
  };
  Kind kind = Kind::LocalNetwork;
  std::string text;
  IpAddress address;
  std::uint8_t prefix = 0;

  static ProxyBypassRule host(std::string name) { return {Kind::Host, std::move(name), {}, 0}; }
  static ProxyBypassRule suffix(std::string name) { return {Kind::Suffix, std::move(name), {}, 0}; }
  static ProxyBypassRule ip(IpAddress address) { return {Kind::Ip, {}, address, 0}; }
  static ProxyBypassRule cidr(IpAddress network, std::uint8_t prefix) {
    return {Kind::Cidr, {}, network, prefix};
  }
  static ProxyBypassRule local_network() { return {}; }

  friend bool operator==(const ProxyBypassRule&, const ProxyBypassRule&) = default;
};

struct ProxySettings {
  ProxyConfig config;
  std::vector<ProxyBypassRule> bypass;
  // Carried with the settings; takes no part in the engine's rules.
  std::optional<std::string> credentials_ref;

  friend bool operator==(const ProxySettings&, const ProxySettings&) = default;
};

// What the web engine takes: the proxy rule ("direct://" or
// "scheme://host:port") and the comma-separated bypass list.
struct EngineProxyRules {
  std::string proxy_rules;
  std::string proxy_bypass_rules;

  friend bool operator==(const EngineProxyRules&, const EngineProxyRules&) = default;
};

}  // namespace tessary::proxy
