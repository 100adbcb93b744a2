/*
 * Defines the parameter readers and result builders that are not inline. The two string readers
 * look a key up the same way and differ on failure: require_str_param turns anything but a JSON
 * string into a ProtocolViolation naming the key, while optional_str_param gives nullopt. Each
 * builder sets its key through Object::set.
 */
#include "core/params.h"

namespace tessary::core {

const json::Value* find_param(const json::Value& params, std::string_view key) {
  return params.find(key);
}

Result<std::string_view> require_str_param(const json::Value& params, std::string_view key) {
  if (const json::Value* v = find_param(params, key)) {
    if (const std::string* s = v->if_string()) return std::string_view(*s);
  }
  std::string message = "Missing string parameter `";
  message += key;
  message += "`.";
  return core_error_new(ErrorCode::ProtocolViolation, message);
}

// For key "platform" the message reads "Invalid parameter `platform`.", with nothing about what
// the value held.
CoreError invalid_param_error(std::string_view key) {
  std::string message = "Invalid parameter `";
  message += key;
  message += "`.";
  return core_error_new(ErrorCode::ProtocolViolation, message);
}

std::optional<std::string_view> optional_str_param(const json::Value& params, std::string_view key) {
  if (const json::Value* v = find_param(params, key)) {
    if (const std::string* s = v->if_string()) return std::string_view(*s);
  }
  return std::nullopt;
}

void insert_json_string(json::Object& object, std::string_view key, std::string_view text) {
  object.set(std::string(key), json::Value(text));
}

void insert_json_u64(json::Object& object, std::string_view key, std::uint64_t value) {
  object.set(std::string(key), json::Value(value));
}

void insert_json_i64(json::Object& object, std::string_view key, std::int64_t value) {
  object.set(std::string(key), json::Value(value));
}

void insert_verdict(json::Object& object, std::string_view text) {
  insert_json_string(object, "verdict", text);
}

json::Value strings_to_json_array(const std::vector<std::string>& texts) {
  json::Array items;
  items.reserve(texts.size());
  // The texts keep their order in the array; an empty vector gives an empty array, not null.
  for (const auto& t : texts) items.emplace_back(t);
  return json::Value(std::move(items));
}

}  // namespace tessary::core
