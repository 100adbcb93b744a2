#include "profiles/profile_type.h"

#include "common/json.h"

namespace tessary::profiles {

namespace {

constexpr std::array<std::string_view, 6> kNames = {
    "standard", "hardened", "disposable", "work", "research", "custom",
};

std::string expected_names() {
  std::string out = "expected one of ";
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (i != 0) out += ", ";
    out += '`';
    out += kNames[i];
    out += '`';
  }
  return out;
}

}  // namespace

std::string_view profile_type_name(ProfileType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view("standard");
}

Expected<ProfileType, std::string> profile_type_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return kAllProfileTypes[i];
  }
  return unexpected("unknown variant `" + std::string(name) + "`, " + expected_names());
}

Expected<ProfileType, std::string> parse_profile_type(const json::Value& value) {
  if (const std::string* text = value.if_string()) return profile_type_from_name(*text);
  if (const json::Object* object = value.if_object()) {
    if (object->size() != 1) {
      return unexpected(std::string("invalid type: map, expected a single variant name"));
    }
    const auto& [key, member] = object->members().front();
    if (!member.is_null()) {
      return unexpected("invalid type: variant `" + key + "` carries no value");
    }
    return profile_type_from_name(key);
  }
  return unexpected(std::string("invalid type: expected a profile type name"));
}

}  // namespace tessary::profiles
