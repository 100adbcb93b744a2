/*
 * Converts ProfileType to and from its lower-case word. One name table is used, and its positions
 * match both the enum codes and kAllProfileTypes.
 */
#include "profile_types/profile_type.h"

#include "common/json.h"
#include "common/json_record.h"
#include "common/name_table.h"

namespace tessary::profiles {

namespace {

constexpr std::array<std::string_view, 6> kNames = {
    "standard", "hardened", "disposable", "work", "research", "custom",
};

}  // namespace

std::string_view profile_type_name(ProfileType type) {
  const auto index = static_cast<std::size_t>(type);
  // An out-of-range code falls back to "standard".
  return index < kNames.size() ? kNames[index] : kNames[0];
}

json::ReadResult<ProfileType> profile_type_from_name(std::string_view name) {
  if (const std::optional<std::size_t> index = name_index(kNames, name))
    return kAllProfileTypes[*index];
  return unexpected(json::unknown_variant(name, kNames));
}

json::ReadResult<ProfileType> parse_profile_type(const json::Value& value) {
  TRY_ASSIGN(const std::size_t index, json::read_unit_variant(value, kNames));
  return kAllProfileTypes[index];
}

}  // namespace tessary::profiles
