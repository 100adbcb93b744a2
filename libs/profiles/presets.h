// The policy set each profile type starts with.
#pragma once

#include "profiles/policy_set.h"
#include "profiles/profile_type.h"

namespace tessary::profiles {

// A new value on every call; custom has exactly the standard preset.
PolicySet default_policy_set(ProfileType type);

}  // namespace tessary::profiles
