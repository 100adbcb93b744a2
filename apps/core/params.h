// Reading request parameters and building result objects, shared by every
// handler. A params value that is not an object counts as an object with no
// members. An optional parameter is read with the checked readers below: null
// counts as absent, and a value that cannot be read is refused, never taken
// for the default, which would otherwise stand in for what the caller asked
// (a random key, the standard profile type, a direct connection, another
// container, a longer grant, ...). Only a parameter whose default is as
// strong as anything it could say is read with the optional readers, where
// another JSON type counts as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// An optional text: nullopt when absent or of another JSON type.
std::optional<std::string_view> optional_str_param(const json::Value& params, std::string_view key);

// ProtocolViolation "Invalid parameter `{key}`.", without diagnostics: the
// one answer to a checked parameter that is given but cannot be read.
CoreError invalid_param_error(std::string_view key);

// The member `key` unless it is absent or null: null stands for a parameter
// left out.
inline const json::Value* given_param(const json::Value& params, std::string_view key) {
  const json::Value* value = params.find(key);
  return value != nullptr && !value->is_null() ? value : nullptr;
}

// A checked optional parameter read by `read` (a function of the JSON value
// answering a T as a result or an optional, failed or empty when the value
// cannot be read): nullopt when absent or null, invalid_param_error when
// `read` refuses the value.
template <class T, class Read>
Result<std::optional<T>> checked_param(const json::Value& params, std::string_view key,
                                       Read read) {
  const json::Value* value = given_param(params, key);
  if (value == nullptr) return std::optional<T>();
  auto read_value = read(*value);
  if (!read_value) return invalid_param_error(key);
  return std::optional<T>(std::move(*read_value));
}

// Checked optional parameters: nullopt when absent or null, the value when it
// has the JSON type read, invalid_param_error otherwise. Inline, so that
// the page requests of blocking.classify pay for no result object.
inline Result<std::optional<std::string_view>> checked_str_param(const json::Value& params,
                                                                 std::string_view key) {
  return checked_param<std::string_view>(
      params, key, [](const json::Value& value) -> std::optional<std::string_view> {
        if (const std::string* text = value.if_string()) return *text;
        return std::nullopt;
      });
}

inline Result<std::optional<bool>> checked_bool_param(const json::Value& params,
                                                      std::string_view key) {
  return checked_param<bool>(params, key, [](const json::Value& value) -> std::optional<bool> {
    if (const bool* flag = value.if_bool()) return *flag;
    return std::nullopt;
  });
}

// Integers. JSON has one number type, so a number is read by its value
// (json::Value::whole_i64 and whole_u64, exact on the digits as written): 60,
// 60.0 and 6e1 are all 60. A fraction however small (1.5,
// 443.0000000000000001), a number outside the type, and every other JSON kind
// cannot be read. The checked readers refuse it; the optional ones take it as absent.
inline Result<std::optional<std::int64_t>> checked_i64_param(const json::Value& params,
                                                             std::string_view key) {
  return checked_param<std::int64_t>(params, key,
                                     [](const json::Value& value) { return value.whole_i64(); });
}

inline Result<std::optional<std::uint64_t>> checked_u64_param(const json::Value& params,
                                                              std::string_view key) {
  return checked_param<std::uint64_t>(params, key,
                                      [](const json::Value& value) { return value.whole_u64(); });
}

inline std::optional<std::int64_t> optional_i64_param(const json::Value& params, std::string_view key) {
  const json::Value* value = find_param(params, key);
  return value != nullptr ? value->whole_i64() : std::nullopt;
}

inline std::optional<std::uint64_t> optional_u64_param(const json::Value& params, std::string_view key) {
  const json::Value* value = find_param(params, key);
  return value != nullptr ? value->whole_u64() : std::nullopt;
}

// Result builders: each sets one key of a result object, a later value
// replacing an earlier one.
void insert_json_string(json::Object& object, std::string_view key, std::string_view text);
void insert_json_u64(json::Object& object, std::string_view key, std::uint64_t value);
void insert_json_i64(json::Object& object, std::string_view key, std::int64_t value);
void insert_verdict(json::Object& object, std::string_view text);
json::Value strings_to_json_array(const std::vector<std::string>& texts);

}  // namespace tessary::core
