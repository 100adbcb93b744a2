/*
 * Reads a parsed JSON value into ProxySettings with the record helpers. parse_proxy_settings takes
 * the three fields by their index in kSettingsFields. read_config picks the field list for the
 * kind named by the "kind" tag and lets the helper fill a ProxyConfig through bindings.
 * read_bypass_list reads each rule as a bare variant name or a one-key object. The first failure
 * ends the read and is returned; values are read but not checked.
 */
#include "proxy/settings_reader.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/json_record.h"
#include "common/name_table.h"

namespace tessary::proxy {
namespace {

using json::Value;
using json::ParseError;
using json::ReadResult;

constexpr std::array<std::string_view, 3> kSettingsFields = {"config", "bypass",
                                                             "credentials_ref"};
// Each name's index is cast to ProxyConfig::Kind, so this order must match the enumerators'
// values, none 0 through socks5 3.
constexpr std::array<std::string_view, 4> kConfigKinds = {"none", "http", "https", "socks5"};
// Each index here is likewise cast to ProxyBypassRule::Kind, host 0 through local_network 4.
constexpr std::array<std::string_view, 5> kBypassVariants = {"host", "suffix", "ip", "cidr",
                                                             "local_network"};
constexpr std::array<std::string_view, 2> kCidrFields = {"network", "prefix"};

ParseError error(std::string message) { return json::unplaced(std::move(message)); }

ReadResult<IpAddress> read_ip_address(const Value& value) {
  TRY_ASSIGN(std::string text, json::read_string(value));
  std::optional<IpAddress> address = parse_ip_address(text);
  if (!address) return unexpected(error("invalid IP address syntax"));
  return *address;
}

constexpr json::TaggedEnum kProxyConfig{
    .name = "ProxyConfig", .tag = "kind", .variants = kConfigKinds};

// The fields of each kind, in their array order (the kind none has none).
std::vector<json::Field> config_fields(ProxyConfig& out, ProxyConfig::Kind kind) {
  std::vector<json::Field> fields;
  if (kind == ProxyConfig::Kind::None) return fields;
  // The fields bind by reference into out, which the caller's lambda keeps alive for the whole
  // read. Their order is also the array form's order after the tag, as in ["socks5", host, port,
  // remote_dns].
  fields.push_back({"host", json::string_into(out.host)});
  // The port is read as a whole number within the u16 range: the tests accept 80.0 and refuse
  // 65536 and 80.5.
  fields.push_back({"port", json::whole_unsigned_into(out.port, "u16")});
  if (kind == ProxyConfig::Kind::Socks5) {
    fields.push_back({"remote_dns", json::bool_into(out.remote_dns)});
  }
  return fields;
}

ReadResult<ProxyConfig> read_config(const Value& value) {
  ProxyConfig config;
  TRY_ASSIGN(const std::size_t kind,
             json::read_tagged_variant(value, kProxyConfig, [&config](std::size_t index) {
               return config_fields(config, static_cast<ProxyConfig::Kind>(index));
             }));
  // The fields were already written into config through the bindings, so only the kind is set from
  // the returned index.
  config.kind = static_cast<ProxyConfig::Kind>(kind);
  return config;
}

ReadResult<ProxyBypassRule> read_cidr(const Value& value) {
  TRY_ASSIGN(const json::FieldValues fields,
             json::FieldValues::of(value, "struct variant ProxyBypassRule::Cidr", kCidrFields, 2));
  TRY_ASSIGN(const Value* network, fields.require(0));
  TRY_ASSIGN(const Value* prefix, fields.require(1));
  TRY_ASSIGN(const IpAddress address, read_ip_address(*network));
  // Only the u8 range is enforced here; whether the prefix fits the address family, such as 40 on
  // an IPv4 network, is left to validation.
  TRY_ASSIGN(const std::uint64_t bits, json::read_whole_unsigned(*prefix, 0xff, "u8"));
  return ProxyBypassRule::cidr(address, static_cast<std::uint8_t>(bits));
}

ReadResult<ProxyBypassRule> read_bypass_rule(const Value& value) {
  const std::string* name = nullptr;
  const Value* data = nullptr;
  if (const std::string* text = value.if_string()) {
    name = text;
  } else if (const json::Object* object = value.if_object()) {
    // An empty object and one like {"host":"a","suffix":"b"} both fail here.
    if (object->size() != 1) {
      return unexpected(error("invalid length " + std::to_string(object->size()) +
                              ", expected map with a single key"));
    }
    name = &object->members().front().first;
    data = &object->members().front().second;
  } else {
    return unexpected(json::invalid_type(value, "enum ProxyBypassRule"));
  }
  const std::optional<std::size_t> index = name_index(kBypassVariants, *name);
  if (!index) return unexpected(json::unknown_variant(*name, kBypassVariants));
  const auto kind = static_cast<ProxyBypassRule::Kind>(*index);

  if (kind == ProxyBypassRule::Kind::LocalNetwork) {
    // The unit variant accepts its bare name or a null value, and {"local_network":true} is
    // refused.
    if (data != nullptr && !data->is_null()) {
      return unexpected(json::invalid_type(*data, "unit variant"));
    }
    return ProxyBypassRule::local_network();
  }
  // Every other variant carries data, so its bare name is not enough.
  if (data == nullptr) return unexpected(error("invalid type: unit variant, expected newtype variant"));
  switch (kind) {
    case ProxyBypassRule::Kind::Host: {
      TRY_ASSIGN(std::string host, json::read_string(*data));
      return ProxyBypassRule::host(std::move(host));
    }
    case ProxyBypassRule::Kind::Suffix: {
      TRY_ASSIGN(std::string suffix, json::read_string(*data));
      return ProxyBypassRule::suffix(std::move(suffix));
    }
    case ProxyBypassRule::Kind::Ip: {
      TRY_ASSIGN(const IpAddress address, read_ip_address(*data));
      return ProxyBypassRule::ip(address);
    }
    case ProxyBypassRule::Kind::Cidr: return read_cidr(*data);
    case ProxyBypassRule::Kind::LocalNetwork: break;
  }
  return ProxyBypassRule::local_network();
}

ReadResult<std::vector<ProxyBypassRule>> read_bypass_list(const Value& value) {
  const json::Array* array = value.if_array();
  if (array == nullptr) return unexpected(json::invalid_type(value, "a sequence"));
  std::vector<ProxyBypassRule> rules;
  rules.reserve(array->size());
  for (const Value& element : *array) {
    // The first bad rule fails the whole list, with no partial result.
    TRY_ASSIGN(ProxyBypassRule rule, read_bypass_rule(element));
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

// A null credentials_ref is treated as absent, but a null bypass is refused by read_bypass_list; a
// missing bypass leaves the list empty.
ReadResult<ProxySettings> parse_proxy_settings(const Value& value) {
  TRY_ASSIGN(const json::FieldValues fields,
             json::FieldValues::of(value, "struct ProxySettings", kSettingsFields, 1));
  ProxySettings settings;
  TRY_ASSIGN(const Value* config, fields.require(0));
  TRY_ASSIGN(settings.config, read_config(*config));
  if (const Value* bypass = fields.get(1)) {
    TRY_ASSIGN(settings.bypass, read_bypass_list(*bypass));
  }
  if (const Value* credentials = fields.get(2); credentials != nullptr && !credentials->is_null()) {
    TRY_ASSIGN(settings.credentials_ref, json::read_string(*credentials));
  }
  return settings;
}

}  // namespace tessary::proxy
