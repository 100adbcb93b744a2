#include "profile_types/profile_type.h"

#include "common/json.h"
#include "common/json_record.h"

namespace tessary::profiles {

namespace {

constexpr std::array<std::string_view, 6> kNames = {
    "standard", "hardened", "disposable", "work", "research", "custom",
};

}  // namespace

std::string_view profile_type_name(ProfileType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

json::ReadResult<ProfileType> profile_type_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return kAllProfileTypes[i];
  }
  return unexpected(json::unknown_variant(name, kNames));
}

json::ReadResult<ProfileType> parse_profile_type(const json::Value& value) {
  TRY_ASSIGN(const std::size_t index, json::read_unit_variant(value, kNames));
  return kAllProfileTypes[index];
}

}  // namespace tessary::profiles
