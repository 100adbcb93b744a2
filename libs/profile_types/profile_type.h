// The six kinds of profile. The type is chosen when a profile is created and
// selects the policy set it starts with; its lower-case word is the only form
// that leaves the process (request parameters, the profiles table, results).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_record.h"

namespace tessary::profiles {

enum class ProfileType : std::uint8_t {
  Standard = 0,
  Hardened = 1,
  Disposable = 2,
  Work = 3,
  Research = 4,
  Custom = 5,
};

inline constexpr std::array<ProfileType, 6> kAllProfileTypes = {
    ProfileType::Standard, ProfileType::Hardened, ProfileType::Disposable,
    ProfileType::Work,     ProfileType::Research, ProfileType::Custom,
};

// "standard", "hardened", "disposable", "work", "research" or "custom".
std::string_view profile_type_name(ProfileType type);

// The type whose word equals `name` byte for byte (no case folding, no
// trimming, no aliases). The error names the text and the six words:
// "unknown variant `Work`, expected one of `standard`, ...".
json::ReadResult<ProfileType> profile_type_from_name(std::string_view name);

// Reads a type from a request parameter: a JSON string holding one of the six
// words, or an object whose only member is one of the words holding null.
// Everything else is an error (its text says what was wrong).
json::ReadResult<ProfileType> parse_profile_type(const json::Value& value);

}  // namespace tessary::profiles
