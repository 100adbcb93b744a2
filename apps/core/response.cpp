#include "core/response.h"

namespace tessary::core {
namespace {

void write_id(std::string& out, std::string_view id) {
  out += "{\"id\":";
  json::write_string(out, id);
}

}  // namespace

void write_result_line(std::string& out, std::string_view id, const json::Value& result) {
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
  out += ",\"diagnostics\":{";
  bool first = true;
  for (const auto& [key, value] : error.diagnostics) {  // std::map: ascending byte order
    if (!first) out += ',';
    first = false;
    json::write_string(out, key);
    out += ':';
    json::write_string(out, value);
  }
  out += "}}}";
}

}  // namespace tessary::core
