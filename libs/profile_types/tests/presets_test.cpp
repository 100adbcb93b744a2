/*
 * Checks that default_policy_set gives, for each profile type, a PolicySet whose written text
 * equals a fixed stored string byte for byte. Reading that string must give back an equal value
 * that writes the same text again, so the writer and the reader are tested against each other.
 * Further tests check that each call returns its own value, that Custom equals Standard, and that
 * Standard's download policy has all three flags off.
 */
#include "profile_types/presets.h"

#include <string>

#include <gtest/gtest.h>

#include "profile_types/policy_set_json.h"

namespace tessary::profiles {
namespace {

// The stored texts of the six presets, written out from the preset table.
const char kStandard[] =
    R"({"https":"upgrade_when_possible","cookies":{"mode":"block_third_party","site_exceptions":[],"clear_on_close":false},)"
    R"("fingerprint_level":"standard","fingerprint":{"reduce_user_agent":true,"reduce_language":false,"webrtc":"public_interface_only",)"
    R"("block_device_apis":false,"block_sensors":false,"media_enumeration_protection":"labels_hidden_until_grant","disable_battery_api":false},)"
    R"("dns":{"mode":"system"},"downloads":{"block_dangerous":false,"always_ask_destination":false,"block_insecure_sources":false},)"
    R"("suggestions":{"mode":"local_only"},"extensions":"disabled","history_enabled":true,"ephemeral":false,"strip_tracking_params":true,)"
    R"("auto_lock_minutes":null})";

// Differs from kStandard in most fields: strict HTTPS, session-only cookies cleared on close,
// every fingerprint protection on, every download check on, suggestions off, and a 10-minute auto
// lock.
const char kHardened[] =
    R"({"https":"strict","cookies":{"mode":"session_only","site_exceptions":[],"clear_on_close":true},)"
    R"("fingerprint_level":"strict","fingerprint":{"reduce_user_agent":true,"reduce_language":true,"webrtc":"disable_non_proxied_udp",)"
    R"("block_device_apis":true,"block_sensors":true,"media_enumeration_protection":"deny_until_grant","disable_battery_api":true},)"
    R"("dns":{"mode":"system"},"downloads":{"block_dangerous":true,"always_ask_destination":true,"block_insecure_sources":true},)"
    R"("suggestions":{"mode":"off"},"extensions":"disabled","history_enabled":true,"ephemeral":false,"strip_tracking_params":true,)"
    R"("auto_lock_minutes":10})";

// Identical to kHardened except for the last three fields. History is off, the profile is
// ephemeral, and auto_lock_minutes is null rather than 10.
const char kDisposable[] =
    R"({"https":"strict","cookies":{"mode":"session_only","site_exceptions":[],"clear_on_close":true},)"
    R"("fingerprint_level":"strict","fingerprint":{"reduce_user_agent":true,"reduce_language":true,"webrtc":"disable_non_proxied_udp",)"
    R"("block_device_apis":true,"block_sensors":true,"media_enumeration_protection":"deny_until_grant","disable_battery_api":true},)"
    R"("dns":{"mode":"system"},"downloads":{"block_dangerous":true,"always_ask_destination":true,"block_insecure_sources":true},)"
    R"("suggestions":{"mode":"off"},"extensions":"disabled","history_enabled":false,"ephemeral":true,"strip_tracking_params":true,)"
    R"("auto_lock_minutes":null})";

// Identical to kStandard except auto_lock_minutes, which is 15 rather than null.
const char kWork[] =
    R"({"https":"upgrade_when_possible","cookies":{"mode":"block_third_party","site_exceptions":[],"clear_on_close":false},)"
    R"("fingerprint_level":"standard","fingerprint":{"reduce_user_agent":true,"reduce_language":false,"webrtc":"public_interface_only",)"
    R"("block_device_apis":false,"block_sensors":false,"media_enumeration_protection":"labels_hidden_until_grant","disable_battery_api":false},)"
    R"("dns":{"mode":"system"},"downloads":{"block_dangerous":false,"always_ask_destination":false,"block_insecure_sources":false},)"
    R"("suggestions":{"mode":"local_only"},"extensions":"disabled","history_enabled":true,"ephemeral":false,"strip_tracking_params":true,)"
    R"("auto_lock_minutes":15})";

// A mix of the other presets: upgrade-when-possible HTTPS, session-only cookies cleared on close,
// the balanced fingerprint level with sensors and the battery API blocked, and no download checks.
const char kResearch[] =
    R"({"https":"upgrade_when_possible","cookies":{"mode":"session_only","site_exceptions":[],"clear_on_close":true},)"
    R"("fingerprint_level":"balanced","fingerprint":{"reduce_user_agent":true,"reduce_language":true,"webrtc":"public_interface_only",)"
    R"("block_device_apis":false,"block_sensors":true,"media_enumeration_protection":"labels_hidden_until_grant","disable_battery_api":true},)"
    R"("dns":{"mode":"system"},"downloads":{"block_dangerous":false,"always_ask_destination":false,"block_insecure_sources":false},)"
    R"("suggestions":{"mode":"local_only"},"extensions":"disabled","history_enabled":true,"ephemeral":false,"strip_tracking_params":true,)"
    R"("auto_lock_minutes":null})";

// One parameter per instance: the profile type and the exact text its preset must write.
struct PresetCase {
  ProfileType type;
  const char* stored;
};

class PresetTest : public ::testing::TestWithParam<PresetCase> {};

// The comparison is of whole strings, so key order and the absence of whitespace in the writer's
// output both matter here.
TEST_P(PresetTest, WritesTheStoredTextByteForByteAndReadsItBack) {
  const PresetCase& c = GetParam();
  const PolicySet preset = default_policy_set(c.type);
  EXPECT_EQ(write_policy_set(preset), c.stored);
  auto read = read_policy_set(c.stored);
  // ASSERT rather than EXPECT, so a failed read stops the test before *read is dereferenced.
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(*read, preset);
  EXPECT_EQ(write_policy_set(*read), c.stored);
}

// Custom is paired with kStandard because its preset writes the same text. The name generator uses
// profile_type_name, so the instances are named "standard", "hardened" and so on, and these names
// must stay distinct.
INSTANTIATE_TEST_SUITE_P(AllTypes, PresetTest,
                         ::testing::Values(PresetCase{ProfileType::Standard, kStandard},
                                           PresetCase{ProfileType::Hardened, kHardened},
                                           PresetCase{ProfileType::Disposable, kDisposable},
                                           PresetCase{ProfileType::Work, kWork},
                                           PresetCase{ProfileType::Research, kResearch},
                                           PresetCase{ProfileType::Custom, kStandard}),
                         [](const ::testing::TestParamInfo<PresetCase>& param_info) {
                           return std::string(profile_type_name(param_info.param.type));
                         });

// The first result is changed before the second call. An empty site_exceptions list in the second
// result shows that the two results share no state.
TEST(Presets, EveryCallGivesAnIndependentValue) {
  PolicySet first = default_policy_set(ProfileType::Custom);
  first.cookies.site_exceptions.push_back("example.org");
  const PolicySet second = default_policy_set(ProfileType::Custom);
  EXPECT_TRUE(second.cookies.site_exceptions.empty());
  EXPECT_EQ(second, default_policy_set(ProfileType::Standard));
}

// Designated initializers name every flag. The expected value therefore stays all-false even if
// DownloadPolicy's defaults change.
TEST(Presets, StandardDownloadsProtectNothing) {
  const DownloadPolicy nothing{
      .block_dangerous = false, .always_ask_destination = false, .block_insecure_sources = false};
  EXPECT_EQ(default_policy_set(ProfileType::Standard).downloads, nothing);
}

}  // namespace
}  // namespace tessary::profiles
