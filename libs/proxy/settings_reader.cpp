#include "proxy/settings_reader.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/json_record.h"

namespace tessary::proxy {
namespace {

using json::Value;
using json::ParseError;
using json::ReadResult;

constexpr std::array<std::string_view, 3> kSettingsFields = {"config", "bypass",
                                                             "credentials_ref"};
constexpr std::array<std::string_view, 4> kConfigKinds = {"none", "http", "https", "socks5"};
constexpr std::array<std::string_view, 2> kHostPortFields = {"host", "port"};
constexpr std::array<std::string_view, 3> kSocks5Fields = {"host", "port", "remote_dns"};
constexpr std::array<std::string_view, 5> kBypassVariants = {"host", "suffix", "ip", "cidr",
                                                             "local_network"};
constexpr std::array<std::string_view, 2> kCidrFields = {"network", "prefix"};

ParseError error(std::string message) { return json::unplaced(std::move(message)); }

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

std::optional<std::size_t> index_of(std::string_view text,
                                    std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  return std::nullopt;
}

using json::read_unsigned;

ReadResult<IpAddress> read_ip_address(const Value& value) {
  TRY_ASSIGN(std::string text, json::read_string(value));
  std::optional<IpAddress> address = parse_ip_address(text);
  if (!address) return unexpected(error("invalid IP address syntax"));
  return *address;
}

// The data fields of a config variant, from the object (by key, "kind"
// ignored) or from the array after its kind text (by position, all needed).
ReadResult<std::vector<const Value*>> variant_fields(const Value& value,
                                                     std::string_view variant_name,
                                                     std::span<const std::string_view> names) {
  std::vector<const Value*> fields(names.size(), nullptr);
  if (const json::Object* object = value.if_object()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t count = object->count(names[i]);
      if (count == 0) return unexpected(error("missing field " + quoted(names[i])));
      if (count > 1) return unexpected(error("duplicate field " + quoted(names[i])));
      fields[i] = object->find(names[i]);
    }
    return fields;
  }
  const json::Array& array = *value.if_array();
  const std::size_t given = array.size() - 1;
  if (given != names.size()) {
    return unexpected(error("invalid length " + std::to_string(given) + ", expected struct " +
                            std::string(variant_name) + " with " + std::to_string(names.size()) +
                            " elements"));
  }
  for (std::size_t i = 0; i < names.size(); ++i) fields[i] = &array[i + 1];
  return fields;
}

ReadResult<ProxyConfig> read_config(const Value& value) {
  const Value* tag = nullptr;
  if (const json::Object* object = value.if_object()) {
    const std::size_t tags = object->count("kind");
    if (tags == 0) return unexpected(error("missing field `kind`"));
    if (tags > 1) return unexpected(error("duplicate field `kind`"));
    tag = object->find("kind");
  } else if (const json::Array* array = value.if_array()) {
    if (array->empty()) return unexpected(error("invalid length 0, expected enum ProxyConfig"));
    tag = &array->front();
  } else {
    return unexpected(json::invalid_type(value, "internally tagged enum ProxyConfig"));
  }
  const std::string* text = tag->if_string();
  if (text == nullptr) return unexpected(json::invalid_type(*tag, "variant identifier"));
  const std::optional<std::size_t> index = index_of(*text, kConfigKinds);
  if (!index) return unexpected(json::unknown_variant(*text, kConfigKinds));

  ProxyConfig config;
  config.kind = static_cast<ProxyConfig::Kind>(*index);
  switch (config.kind) {
    case ProxyConfig::Kind::None: {
      if (const json::Array* array = value.if_array(); array && array->size() > 1) {
        return unexpected(error("invalid length " + std::to_string(array->size() - 1) +
                                ", expected unit variant ProxyConfig::None"));
      }
      return config;
    }
    case ProxyConfig::Kind::Http:
    case ProxyConfig::Kind::Https: {
      const std::string_view name = config.kind == ProxyConfig::Kind::Http
                                        ? "variant ProxyConfig::Http"
                                        : "variant ProxyConfig::Https";
      TRY_ASSIGN(const std::vector<const Value*> fields,
                 variant_fields(value, name, kHostPortFields));
      TRY_ASSIGN(config.host, json::read_string(*fields[0]));
      TRY_ASSIGN(const std::uint64_t port, read_unsigned(*fields[1], 0xffff, "u16"));
      config.port = static_cast<std::uint16_t>(port);
      return config;
    }
    case ProxyConfig::Kind::Socks5: {
      TRY_ASSIGN(const std::vector<const Value*> fields,
                 variant_fields(value, "variant ProxyConfig::Socks5", kSocks5Fields));
      TRY_ASSIGN(config.host, json::read_string(*fields[0]));
      TRY_ASSIGN(const std::uint64_t port, read_unsigned(*fields[1], 0xffff, "u16"));
      config.port = static_cast<std::uint16_t>(port);
      TRY_ASSIGN(config.remote_dns, json::read_bool(*fields[2]));
      return config;
    }
  }
  return config;
}

ReadResult<ProxyBypassRule> read_cidr(const Value& value) {
  TRY_ASSIGN(const json::FieldValues fields,
             json::FieldValues::of(value, "struct variant ProxyBypassRule::Cidr", kCidrFields, 2));
  TRY_ASSIGN(const Value* network, fields.require(0));
  TRY_ASSIGN(const Value* prefix, fields.require(1));
  TRY_ASSIGN(const IpAddress address, read_ip_address(*network));
  TRY_ASSIGN(const std::uint64_t bits, read_unsigned(*prefix, 0xff, "u8"));
  return ProxyBypassRule::cidr(address, static_cast<std::uint8_t>(bits));
}

ReadResult<ProxyBypassRule> read_bypass_rule(const Value& value) {
  const std::string* name = nullptr;
  const Value* data = nullptr;
  if (const std::string* text = value.if_string()) {
    name = text;
  } else if (const json::Object* object = value.if_object()) {
    if (object->size() != 1) {
      return unexpected(error("invalid length " + std::to_string(object->size()) +
                              ", expected map with a single key"));
    }
    name = &object->members().front().first;
    data = &object->members().front().second;
  } else {
    return unexpected(json::invalid_type(value, "enum ProxyBypassRule"));
  }
  const std::optional<std::size_t> index = index_of(*name, kBypassVariants);
  if (!index) return unexpected(json::unknown_variant(*name, kBypassVariants));
  const auto kind = static_cast<ProxyBypassRule::Kind>(*index);

  if (kind == ProxyBypassRule::Kind::LocalNetwork) {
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
    TRY_ASSIGN(ProxyBypassRule rule, read_bypass_rule(element));
    rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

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
