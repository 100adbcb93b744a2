// The stored form of a policy set: one compact JSON text with the keys in
// declared order, and the reader that takes it (and the looser forms every
// stored record accepts) back.
#pragma once

#include <string>
#include <string_view>

#include "common/json.h"
#include "profile_types/policy_set.h"
#include "common/json_record.h"

namespace tessary::profiles {

template <class T>
using ReadResult = json::ReadResult<T>;

// The record as a JSON value whose objects keep the declared key order.
json::Value policy_set_to_value(const PolicySet& policies);
json::Value dns_mode_to_value(const DnsMode& mode);
json::Value download_policy_to_value(const DownloadPolicy& policy);

// The compact stored text, e.g. for the standard preset
// {"https":"upgrade_when_possible","cookies":{...},...,"auto_lock_minutes":null}.
std::string write_policy_set(const PolicySet& policies);

// Reads a stored policy set from its JSON text.
ReadResult<PolicySet> read_policy_set(std::string_view text);

// Readers for values that arrive already parsed (request parameters).
ReadResult<PolicySet> policy_set_from_value(const json::Value& value);
ReadResult<DnsMode> dns_mode_from_value(const json::Value& value);
ReadResult<DownloadPolicy> download_policy_from_value(const json::Value& value);

}  // namespace tessary::profiles
