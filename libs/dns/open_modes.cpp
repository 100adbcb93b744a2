/*
 * Builds the open DNS mode list: the list every process starts with, and a list read from a JSON
 * array one element at a time.
 */
#include "dns/open_modes.h"

#include "profile_types/policy_set_json.h"

namespace tessary::dns {

OpenDnsModes initial_open_dns_modes() { return {profiles::DnsMode::system()}; }

json::ReadResult<OpenDnsModes> open_dns_modes_from_value(const json::Value& value) {
  const json::Array* array = value.if_array();
  if (array == nullptr) return unexpected(json::invalid_type(value, "a sequence"));
  // An empty array does not give an empty list: it gives system alone, as at start.
  if (array->empty()) return initial_open_dns_modes();
  OpenDnsModes modes;
  modes.reserve(array->size());
  for (const json::Value& element : *array) {
    TRY_ASSIGN(profiles::DnsMode mode, profiles::dns_mode_from_value(element));
    modes.push_back(std::move(mode));
  }
  return modes;
}

}  // namespace tessary::dns
