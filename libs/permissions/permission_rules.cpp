/*
 * Encodes the profile-type rules for permissions, where a strict profile is a hardened or
 * disposable one and only strict profiles change anything. default_permission_decision layers
 * strict-profile blocks over per_kind_default. profile_policy_blocks names the kinds whose stored
 * allows a checker overrides. check_profile_permission_policy turns away allowing decisions before
 * they are stored.
 */
#include "permissions/permission_rules.h"

namespace tessary::permissions {
namespace {

bool is_strict_profile(ProfileType type) {
  return type == ProfileType::Hardened || type == ProfileType::Disposable;
}

// Builds the PermissionDenied error and attaches the kind's and decision's wire texts as
// diagnostics.
CoreError refusal(std::string_view message, PermissionKind kind, PermissionDecision decision) {
  CoreError error = core_error_new(ErrorCode::PermissionDenied, message);
  error = with_diagnostic(std::move(error), "permission", permission_kind_name(kind));
  return with_diagnostic(std::move(error), "decision", permission_decision_name(decision));
}

}  // namespace

PermissionDecision per_kind_default(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::ClipboardWrite:
      return PermissionDecision::Allow;
    case PermissionKind::Usb:
    case PermissionKind::Bluetooth:
    case PermissionKind::Serial:
    case PermissionKind::Hid:
    case PermissionKind::Popups:
    case PermissionKind::AutomaticDownloads:
      return PermissionDecision::Block;
    // Every other kind asks: camera, microphone, geolocation, notifications, clipboard_read, midi,
    // motion_sensors, background_sync and persistent_storage.
    default:
      return PermissionDecision::Ask;
  }
}

PermissionDecision default_permission_decision(ProfileType type, PermissionKind kind) {
  if (is_strict_profile(type)) {
    // In a hardened profile Midi gives Block here, while per_kind_default alone gives Ask;
    // PersistentStorage is blocked only when the profile is disposable.
    const bool blocked = kind == PermissionKind::Notifications ||
                         kind == PermissionKind::BackgroundSync || is_device_or_sensor_kind(kind) ||
                         (type == ProfileType::Disposable &&
                          kind == PermissionKind::PersistentStorage);
    if (blocked) return PermissionDecision::Block;
  }
  return per_kind_default(kind);
}

bool profile_policy_blocks(ProfileType type, PermissionKind kind) {
  return is_strict_profile(type) && is_device_or_sensor_kind(kind);
}

Result<void> check_profile_permission_policy(ProfileType type, PermissionKind kind,
                                             PermissionDecision decision) {
  // Ask, Block and BlockPermanent always pass, and so does every decision in a profile that is not
  // strict.
  if (!is_strict_profile(type) || !is_allowing_decision(decision)) return {};
  if (is_device_or_sensor_kind(kind)) {
    return refusal(
        "This profile blocks device and sensor access outright, so it cannot be allowed for a "
        "site.",
        kind, decision);
  }
  // AllowOnce and AllowSession still pass for the camera and microphone.
  if ((kind == PermissionKind::Camera || kind == PermissionKind::Microphone) &&
      decision == PermissionDecision::Allow) {
    return refusal(
        "This profile allows the camera and microphone for one session at a time, not "
        "permanently.",
        kind, decision);
  }
  // For geolocation only AllowOnce passes.
  if (kind == PermissionKind::Geolocation && (decision == PermissionDecision::AllowSession ||
                                              decision == PermissionDecision::Allow)) {
    return refusal(
        "This profile shares your location one request at a time, not for a whole session.", kind,
        decision);
  }
  return {};
}

}  // namespace tessary::permissions
