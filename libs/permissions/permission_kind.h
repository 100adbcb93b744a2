// The vocabulary of site permissions: the capabilities a site may ask for, the
// decisions a user can make about them, and where an effective decision came
// from. The numeric values are the order in which kinds are compared; the
// texts are the wire forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::permissions {

enum class PermissionKind : std::uint8_t {
  Camera = 0,
  Microphone = 1,
  Geolocation = 2,
  Notifications = 3,
  ClipboardRead = 4,
  ClipboardWrite = 5,
  Midi = 6,
  Usb = 7,
  Bluetooth = 8,
  Serial = 9,
  Hid = 10,
  MotionSensors = 11,
  BackgroundSync = 12,
  PersistentStorage = 13,
  Popups = 14,
  AutomaticDownloads = 15,
};
inline constexpr std::size_t kPermissionKindCount = 16;

enum class PermissionDecision : std::uint8_t {
  Ask = 0,
  AllowOnce = 1,
  AllowSession = 2,
  Allow = 3,
  Block = 4,
  BlockPermanent = 5,
};
inline constexpr std::size_t kPermissionDecisionCount = 6;

// The decisions' texts, indexed by their codes.
inline constexpr std::array<std::string_view, kPermissionDecisionCount> kPermissionDecisionNames = {
    "ask", "allow_once", "allow_session", "allow", "block", "block_permanent",
};

enum class DecisionSource : std::uint8_t {
  Explicit = 0,       // a stored grant
  Default = 1,        // the per-kind default after the profile type's default rules
  ProfilePolicy = 2,  // a profile-type rule that blocks the kind, with no grant or over an allowing one
};

// "camera", "microphone", ..., "automatic_downloads".
std::string_view permission_kind_name(PermissionKind kind);
// The kind whose text equals `text` exactly (letter case included).
std::optional<PermissionKind> permission_kind_from_name(std::string_view text);

// "ask", "allow_once", "allow_session", "allow", "block", "block_permanent".
std::string_view permission_decision_name(PermissionDecision decision);
// The decision whose text equals `text` exactly (letter case included).
std::optional<PermissionDecision> permission_decision_from_name(std::string_view text);

// "explicit", "default" or "profile_policy".
std::string_view decision_source_name(DecisionSource source);

// midi, usb, bluetooth, serial, hid and motion_sensors.
bool is_device_or_sensor_kind(PermissionKind kind);
// allow_once, allow_session and allow.
bool is_allowing_decision(PermissionDecision decision);

}  // namespace tessary::permissions
