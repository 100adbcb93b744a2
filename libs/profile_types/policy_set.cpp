/*
 * Maps each policy enumeration to its stored word. One helper casts the value to its numeric code
 * and indexes the matching table from policy_names.h.
 */
#include "profile_types/policy_set.h"

#include "profile_types/policy_names.h"

namespace tessary::profiles {

namespace {

template <class Enum, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, Enum value) {
  const auto index = static_cast<std::size_t>(value);
  // A code past the end falls back to entry 0 instead of reading out of bounds. For example, code
  // 7 against a four-entry table returns names[0].
  return index < N ? names[index] : names[0];
}

}  // namespace

std::string_view https_mode_name(HttpsMode mode) { return name_in(names::kHttpsModes, mode); }
std::string_view cookie_mode_name(CookieMode mode) { return name_in(names::kCookieModes, mode); }
std::string_view fingerprint_level_name(FingerprintLevel level) {
  return name_in(names::kFingerprintLevels, level);
}
std::string_view webrtc_policy_name(WebRtcPolicy policy) {
  return name_in(names::kWebRtcPolicies, policy);
}
std::string_view media_enumeration_protection_name(MediaEnumerationProtection protection) {
  return name_in(names::kMediaEnumerationProtections, protection);
}
std::string_view extension_policy_name(ExtensionPolicy policy) {
  return name_in(names::kExtensionPolicies, policy);
}
std::string_view dns_mode_name(DnsMode::Kind kind) { return name_in(names::kDnsModes, kind); }
std::string_view suggestion_mode_name(SuggestionPolicy::Mode mode) {
  return name_in(names::kSuggestionModes, mode);
}

}  // namespace tessary::profiles
