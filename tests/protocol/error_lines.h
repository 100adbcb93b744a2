// The error response lines the protocol tests expect, whole and byte for
// byte, with the correlation id masked as mask_ids does.
#pragma once

#include <string>

namespace tessary::protocol {

// What every ProtocolViolation recommends.
inline const std::string kRestartAction =
    "Restart Tessary. If this repeats, report it with the correlation id.";

// {"id":id,"error":{...,"retryable":false,...,"correlation_id":"*",
// "diagnostics":diagnostics}}.
std::string error_line(const std::string& id, const std::string& code, const std::string& message,
                       const std::string& severity, const std::string& action,
                       const std::string& diagnostics = "{}");

// ProtocolViolation `message`.
std::string violation_line(const std::string& id, const std::string& message);
// ProtocolViolation "Missing string parameter `{key}`.".
std::string missing_line(const std::string& id, const std::string& key);
// ProtocolViolation "Invalid parameter `{key}`.".
std::string invalid_line(const std::string& id, const std::string& key);
// ProfileLocked "This profile is locked.".
std::string locked_line(const std::string& id);

}  // namespace tessary::protocol
