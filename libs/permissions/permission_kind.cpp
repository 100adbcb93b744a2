/*
 * Maps the permission enums to and from their text forms by indexing name arrays with each enum's
 * numeric code, and groups kinds and decisions by ranges of those codes. The text-to-enum
 * direction goes through enum_from_name over the same arrays, so each array's order must follow
 * its enum's codes.
 */
#include "permissions/permission_kind.h"

#include "common/name_table.h"

namespace tessary::permissions {
namespace {

// Entry i is the text of the kind with code i, so reordering entries renames kinds on the wire.
constexpr std::array<std::string_view, kPermissionKindCount> kKindNames = {
    "camera",         "microphone", "geolocation",     "notifications",
    "clipboard_read", "clipboard_write", "midi",       "usb",
    "bluetooth",      "serial",     "hid",             "motion_sensors",
    "background_sync", "persistent_storage", "popups", "automatic_downloads",
};

}  // namespace

std::string_view permission_kind_name(PermissionKind kind) {
  // Indexes by code: Serial, code 9, gives "serial".
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<PermissionKind> permission_kind_from_name(std::string_view text) {
  return enum_from_name<PermissionKind>(kKindNames, text);
}

std::string_view permission_decision_name(PermissionDecision decision) {
  return kPermissionDecisionNames[static_cast<std::size_t>(decision)];
}

std::optional<PermissionDecision> permission_decision_from_name(std::string_view text) {
  return enum_from_name<PermissionDecision>(kPermissionDecisionNames, text);
}

std::string_view decision_source_name(DecisionSource source) {
  switch (source) {
    case DecisionSource::Explicit:
      return "explicit";
    case DecisionSource::Default:
      return "default";
    case DecisionSource::ProfilePolicy:
      return "profile_policy";
  }
  // Reached only for a value that matches none of the three enumerators.
  return "default";
}

bool is_device_or_sensor_kind(PermissionKind kind) {
  // Depends on Midi (6) through MotionSensors (11) being contiguous codes; a kind numbered between
  // them would join this group.
  return kind >= PermissionKind::Midi && kind <= PermissionKind::MotionSensors;
}

bool is_allowing_decision(PermissionDecision decision) {
  // Codes 1 to 3; Ask (0), Block (4) and BlockPermanent (5) fall outside.
  return decision >= PermissionDecision::AllowOnce && decision <= PermissionDecision::Allow;
}

}  // namespace tessary::permissions
