// The rules by profile type that shape site permissions: which decisions a
// profile refuses outright, and which kinds its defaults block.
#pragma once

#include "common/error.h"
#include "permissions/permission_kind.h"
#include "profile_types/profile_type.h"

namespace tessary::permissions {

using profiles::ProfileType;

// The built-in default of a kind, before any profile rule.
PermissionDecision per_kind_default(PermissionKind kind);

// The per-kind default after the profile type's default rules: hardened
// profiles block notifications, background sync and the device and sensor
// kinds; disposable profiles block persistent storage as well.
PermissionDecision default_permission_decision(ProfileType type, PermissionKind kind);

// True when the profile type overrides every decision for `kind` with block
// (device and sensor kinds in hardened and disposable profiles).
bool profile_policy_blocks(ProfileType type, PermissionKind kind);

// Refuses the allowing decisions that a hardened or disposable profile never
// stores: any allow for device and sensor kinds, a permanent allow for the
// camera and microphone, and more than a one-time allow for the location.
// The refusal is PermissionDenied with the diagnostics "permission" and
// "decision".
Result<void> check_profile_permission_policy(ProfileType type, PermissionKind kind,
                                             PermissionDecision decision);

}  // namespace tessary::permissions
