// The response line: {"id":..., then "result" or "error"}, compact, with the
// error object's keys in their fixed order.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/json.h"

namespace tessary::core {

// Appends the response line (without its newline) to `out`. A result line
// is written into room made for it beforehand, so that `out` is not regrown
// (and copies of the line left behind) while it is written.
void write_result_line(std::string& out, std::string_view id, const json::Value& result);
void write_error_line(std::string& out, std::string_view id, const CoreError& error);
// Appends the error's diagnostics as the error object holds them: a compact
// JSON object of texts, keys in ascending byte order, values already redacted.
void write_diagnostics(std::string& out, const CoreError& error);

}  // namespace tessary::core
