/*
 * Builds the exact error response lines the protocol tests compare against, each a fixed JSON text
 * with retryable false and the correlation id written as the mask "*".
 */
#include "error_lines.h"

namespace tessary::protocol {

std::string error_line(const std::string& id, const std::string& code, const std::string& message,
                       const std::string& severity, const std::string& action,
                       const std::string& diagnostics) {
  // Members are joined in a fixed order without escaping, so message and action must hold no
  // quotes or backslashes. diagnostics is inserted raw.
  return R"({"id":")" + id + R"(","error":{"code":")" + code + R"(","message":")" + message +
         R"(","severity":")" + severity + R"(","retryable":false,"recommended_action":")" +
         action + R"(","correlation_id":"*","diagnostics":)" + diagnostics + "}}";
}

std::string violation_line(const std::string& id, const std::string& message) {
  return error_line(id, "ProtocolViolation", message, "critical", kRestartAction);
}

std::string missing_line(const std::string& id, const std::string& key) {
  return violation_line(id, "Missing string parameter `" + key + "`.");
}

std::string invalid_line(const std::string& id, const std::string& key) {
  return violation_line(id, "Invalid parameter `" + key + "`.");
}

std::string locked_line(const std::string& id) {
  return error_line(id, "ProfileLocked", "This profile is locked.", "warning",
                    "Unlock the profile to continue.");
}

}  // namespace tessary::protocol
