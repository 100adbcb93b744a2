// The variant texts of the policy enumerations, indexed by their codes.
#pragma once

#include <array>
#include <string_view>

namespace tessary::profiles::names {

// Each table's position equals the numeric code of its enumeration, because name_in and the
// readers index it directly. Reordering entries changes both the text that is written and the code
// a stored word reads back as.
inline constexpr std::array<std::string_view, 4> kHttpsModes = {
    "disabled", "upgrade_when_possible", "strict_except_local", "strict"};
inline constexpr std::array<std::string_view, 4> kCookieModes = {
    "block_third_party", "partition_third_party", "session_only", "block_all"};
inline constexpr std::array<std::string_view, 4> kFingerprintLevels = {
    "standard", "balanced", "strict", "maximum"};
inline constexpr std::array<std::string_view, 4> kWebRtcPolicies = {
    "default", "public_interface_only", "disable_non_proxied_udp", "disable"};
inline constexpr std::array<std::string_view, 2> kMediaEnumerationProtections = {
    "labels_hidden_until_grant", "deny_until_grant"};
inline constexpr std::array<std::string_view, 1> kExtensionPolicies = {"disabled"};

// Tagged by "mode"; the second table names each variant's one field.
inline constexpr std::array<std::string_view, 4> kDnsModes = {"system", "doh_attempt",
                                                              "doh_strict", "vesk_dns"};
// This table runs parallel to kDnsModes by index. Each entry is the key of that variant's one
// field. An empty entry makes read_mode_variant ask for no field, so system and vesk_dns read only
// "mode".
inline constexpr std::array<std::string_view, 4> kDnsModeFields = {"", "resolver_url",
                                                                   "resolver_url", ""};
inline constexpr std::array<std::string_view, 3> kSuggestionModes = {"off", "local_only",
                                                                     "remote"};
// Only index 2, remote, has a field, so only a remote suggestion policy must carry "provider".
inline constexpr std::array<std::string_view, 3> kSuggestionModeFields = {"", "", "provider"};

}  // namespace tessary::profiles::names
