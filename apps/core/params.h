// Reading request parameters and building result objects, shared by every
// handler. A params value that is not an object counts as an object with no
// members; an optional parameter of the wrong JSON type counts as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/json.h"

namespace tessary::core {

// The member `key` of `params`, or nullptr.
const json::Value* find_param(const json::Value& params, std::string_view key);

// A required text: anything but a JSON string (absent, null, a number, ...)
// is ProtocolViolation "Missing string parameter `{key}`.". The view borrows
// from `params`.
Result<std::string_view> require_str_param(const json::Value& params, std::string_view key);

// Optional parameters: nullopt when absent or of another JSON type.
std::optional<std::string_view> optional_str_param(const json::Value& params, std::string_view key);
std::optional<bool> optional_bool_param(const json::Value& params, std::string_view key);
// A JSON integer that fits a signed 64-bit number; fractions, exponents and
// larger integers count as absent.
std::optional<std::int64_t> optional_i64_param(const json::Value& params, std::string_view key);

// Result builders: each sets one key of a result object, a later value
// replacing an earlier one.
void insert_json_string(json::Object& object, std::string_view key, std::string_view text);
void insert_json_u64(json::Object& object, std::string_view key, std::uint64_t value);
void insert_json_i64(json::Object& object, std::string_view key, std::int64_t value);
void insert_verdict(json::Object& object, std::string_view text);
json::Value strings_to_json_array(const std::vector<std::string>& texts);

}  // namespace tessary::core
