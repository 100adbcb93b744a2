// The policy, DNS and proxy methods: profile.pipelinePolicy,
// dns.setOpenModes, dns.effectiveMode and proxy.effectiveChromium. None needs
// an unlocked profile; only the DNS methods take a lock, that of the open
// DNS mode list.

#include <optional>

#include "core/handlers/handlers.h"
#include "core/params.h"
#include "dns/effective_mode.h"
#include "dns/open_modes.h"
#include "profile_types/presets.h"
#include "profile_types/profile_type.h"
#include "proxy/engine_rules.h"
#include "proxy/settings_reader.h"

namespace tessary::core {
namespace {

// Proxy settings given and not null must be readable: taken as not given,
// settings meant for a container would give way to the profile's, and
// settings meant for the profile to none, a direct connection.
Result<std::optional<proxy::ProxySettings>> proxy_param(const json::Value& params,
                                                        std::string_view key) {
  return checked_param<proxy::ProxySettings>(params, key, proxy::parse_proxy_settings);
}

json::Value dns_mode_result(const profiles::DnsMode& mode) {
  json::Object result;
  insert_json_string(result, "mode", profiles::dns_mode_name(mode.kind));
  if (mode.has_resolver()) insert_json_string(result, "resolver_url", mode.resolver_url);
  return json::Value(std::move(result));
}

// The strictest open mode, read under the list's reader lock.
json::Value effective_mode_result(CoreState& state) {
  const GuardedDnsModes::Reading modes = state.open_dns_modes.read();
  return dns_mode_result(dns::effective_dns_mode(*modes));
}

}  // namespace

HandlerResult handle_profile_pipeline_policy(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(const std::optional<profiles::ProfileType> type,
             checked_param<profiles::ProfileType>(params, "profile_type",
                                                  profiles::parse_profile_type));
  const profiles::PolicySet preset =
      profiles::default_policy_set(type.value_or(profiles::ProfileType::Standard));
  json::Object result;
  result.set("block_trackers", json::Value(true));
  insert_json_string(result, "cookie_mode", profiles::cookie_mode_name(preset.cookies.mode));
  result.set("cookie_site_exceptions", strings_to_json_array(preset.cookies.site_exceptions));
  insert_json_string(result, "https_mode", profiles::https_mode_name(preset.https));
  result.set("strip_tracking_params", json::Value(preset.strip_tracking_params));
  return json::Value(std::move(result));
}

HandlerResult handle_dns_set_open_modes(CoreState& state, const json::Value& params) {
  // The reader's own account of what was wrong is not passed on.
  std::optional<dns::OpenDnsModes> modes;
  if (const json::Value* value = find_param(params, "modes")) {
    if (auto read = dns::open_dns_modes_from_value(*value); read.ok()) modes = std::move(read).value();
  }
  if (!modes) {
    return core_error_new(ErrorCode::ProtocolViolation, "dns.setOpenModes needs a `modes` array");
  }
  *state.open_dns_modes.write() = std::move(*modes);
  return effective_mode_result(state);
}

HandlerResult handle_dns_effective_mode(CoreState& state, const json::Value& /*params*/) {
  return effective_mode_result(state);
}

HandlerResult handle_proxy_effective_chromium(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(const std::optional<proxy::ProxySettings> profile_proxy,
             proxy_param(params, "profile_proxy"));
  TRY_ASSIGN(const std::optional<proxy::ProxySettings> container_proxy,
             proxy_param(params, "container_proxy"));
  TRY_ASSIGN(const std::optional<proxy::EngineProxyRules> rules,
             proxy::effective_engine_proxy_rules(profile_proxy, container_proxy));
  if (!rules) return json::Value();
  json::Object result;
  insert_json_string(result, "proxy_bypass_rules", rules->proxy_bypass_rules);
  insert_json_string(result, "proxy_rules", rules->proxy_rules);
  return json::Value(std::move(result));
}

}  // namespace tessary::core
