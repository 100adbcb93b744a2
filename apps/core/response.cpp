#include "core/response.h"

namespace tessary::core {
namespace {

void write_id(std::string& out, std::string_view id) {
  out += "{\"id\":";
  json::write_string(out, id);
}

// The most bytes a text can take written as a JSON string: each byte may
// become a six-byte escape.
std::size_t string_size_bound(std::size_t bytes) { return 2 + 6 * bytes; }

// The most bytes the compact JSON text of `value` can take.
std::size_t compact_size_bound(const json::Value& value) {
  if (const std::string* text = value.if_string()) return string_size_bound(text->size());
  if (const json::Array* items = value.if_array()) {
    std::size_t size = 2;
    for (const json::Value& item : *items) size += compact_size_bound(item) + 1;
    return size;
  }
  if (const json::Object* members = value.if_object()) {
    std::size_t size = 2;
    for (const auto& [key, member] : *members) {
      size += string_size_bound(key.size()) + 1 + compact_size_bound(member) + 1;
    }
    return size;
  }
  return 32;  // a number, true, false or null
}

}  // namespace

void write_result_line(std::string& out, std::string_view id, const json::Value& result) {
  // Room for the whole line first: a result may hold decrypted text, and
  // growing the line as it is written would free copies of its start.
  out.reserve(out.size() + string_size_bound(id.size()) + 32 + compact_size_bound(result));
  write_id(out, id);
  out += ",\"result\":";
  json::write(out, result, json::KeyOrder::Sorted);
  out += '}';
}

void write_error_line(std::string& out, std::string_view id, const CoreError& error) {
  write_id(out, id);
  out += ",\"error\":{\"code\":";
  json::write_string(out, error_code_name(error.code));
  out += ",\"message\":";
  json::write_string(out, error.message);
  out += ",\"severity\":";
  json::write_string(out, severity_name(error.severity));
  out += ",\"retryable\":";
  out += error.retryable ? "true" : "false";
  out += ",\"recommended_action\":";
  json::write_string(out, error.recommended_action);
  out += ",\"correlation_id\":";
  json::write_string(out, error.correlation_id);
  out += ",\"diagnostics\":";
  write_diagnostics(out, error);
  out += "}}";
}

void write_diagnostics(std::string& out, const CoreError& error) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : error.diagnostics) {  // std::map: ascending byte order
    if (!first) out += ',';
    first = false;
    json::write_string(out, key);
    out += ':';
    json::write_string(out, value);
  }
  out += '}';
}

}  // namespace tessary::core
