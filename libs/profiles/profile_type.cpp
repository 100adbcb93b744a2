/*
 * Maps each ProfileType to and from its stored word by position, where kNames[i] pairs with
 * kAllProfileTypes[i].
 */
#include "profiles/profile_type.h"

#include "common/json.h"
#include "profiles/record_reader.h"

namespace tessary::profiles {

namespace {

constexpr std::array<std::string_view, 6> kNames = {
    "standard", "hardened", "disposable", "work", "research", "custom",
};

}  // namespace

std::string_view profile_type_name(ProfileType type) {
  const auto index = static_cast<std::size_t>(type);
  // An out-of-range enumeration value is written as "standard".
  return index < kNames.size() ? kNames[index] : kNames[0];
}

Expected<ProfileType, std::string> profile_type_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return kAllProfileTypes[i];
  }
  return unexpected(record::unknown_variant(name, kNames).message);
}

Expected<ProfileType, std::string> parse_profile_type(const json::Value& value) {
  // Accepts either the word itself or an object whose only key is that word, holding null.
  auto index = record::read_unit_variant(value, kNames);
  if (!index.ok()) return unexpected(std::move(index).error().message);
  return kAllProfileTypes[*index];
}

}  // namespace tessary::profiles
