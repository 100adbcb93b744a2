// The policy set each profile type starts with.
#pragma once

#include "profile_types/policy_set.h"
#include "profile_types/profile_type.h"

namespace tessary::profiles {

// A new value on every call; custom has exactly the standard preset.
PolicySet default_policy_set(ProfileType type);

}  // namespace tessary::profiles
