// The list of DNS modes the front end has opened. The core state holds one
// such list, starting with system alone; a new list from the front end
// replaces it whole.
#pragma once

#include <vector>

#include "common/json.h"
#include "profile_types/policy_set.h"
#include "common/json_record.h"

namespace tessary::dns {

// In the order the front end gave them, duplicates kept; never empty once
// the core has started.
using OpenDnsModes = std::vector<profiles::DnsMode>;

// The list every process starts with: system alone.
OpenDnsModes initial_open_dns_modes();

// Reads the list that is to replace the open modes: a JSON array whose
// elements are DNS modes in their stored-record forms. An empty array gives
// system alone, so the list is never empty. Anything that is not an array,
// or any element that cannot be read, is an error.
json::ReadResult<OpenDnsModes> open_dns_modes_from_value(const json::Value& value);

}  // namespace tessary::dns
