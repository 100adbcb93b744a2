/*
 * Builds the PolicySet that each profile type starts with. Standard is set field by field. The
 * other presets start from a copy of standard or hardened and override only what differs. A change
 * to standard therefore also reaches hardened, disposable, work and research, and a change to
 * hardened reaches disposable.
 */
#include "profile_types/presets.h"

namespace tessary::profiles {

namespace {

// The baseline: upgrade to HTTPS where possible, block third-party cookies,
// a reduced user agent, local suggestions only, history on.
PolicySet standard_preset() {
  PolicySet p;
  p.https = HttpsMode::UpgradeWhenPossible;
  p.cookies = CookiePolicy{
      .mode = CookieMode::BlockThirdParty, .site_exceptions = {}, .clear_on_close = false};
  p.fingerprint_level = FingerprintLevel::Standard;
  p.fingerprint = FingerprintSettings{
      .reduce_user_agent = true,
      .reduce_language = false,
      .webrtc = WebRtcPolicy::PublicInterfaceOnly,
      .block_device_apis = false,
      .block_sensors = false,
      .media_enumeration_protection = MediaEnumerationProtection::LabelsHiddenUntilGrant,
      .disable_battery_api = false,
  };
  p.dns = DnsMode::system();
  p.downloads = DownloadPolicy{
      .block_dangerous = false,
      .always_ask_destination = false,
      .block_insecure_sources = false,
  };
  p.suggestions = SuggestionPolicy{SuggestionPolicy::Mode::LocalOnly, {}};
  p.extensions = ExtensionPolicy::Disabled;
  p.history_enabled = true;
  p.ephemeral = false;
  p.strip_tracking_params = true;
  p.auto_lock_minutes = std::nullopt;
  return p;
}

// Hardened keeps standard's DNS, extension, history, ephemeral and tracking-parameter settings,
// and replaces everything else shown below.
PolicySet hardened_preset() {
  PolicySet p = standard_preset();
  p.https = HttpsMode::Strict;
  p.cookies = CookiePolicy{
      .mode = CookieMode::SessionOnly, .site_exceptions = {}, .clear_on_close = true};
  p.fingerprint_level = FingerprintLevel::Strict;
  p.fingerprint = FingerprintSettings{
      .reduce_user_agent = true,
      .reduce_language = true,
      .webrtc = WebRtcPolicy::DisableNonProxiedUdp,
      .block_device_apis = true,
      .block_sensors = true,
      .media_enumeration_protection = MediaEnumerationProtection::DenyUntilGrant,
      .disable_battery_api = true,
  };
  p.downloads = DownloadPolicy{
      .block_dangerous = true,
      .always_ask_destination = true,
      .block_insecure_sources = true,
  };
  p.suggestions = SuggestionPolicy{SuggestionPolicy::Mode::Off, {}};
  // Hardened locks after 10 minutes. Disposable copies hardened and then clears this again.
  p.auto_lock_minutes = 10;
  return p;
}

// Hardened, but nothing is kept: no history, ephemeral, no auto-lock.
PolicySet disposable_preset() {
  PolicySet p = hardened_preset();
  p.history_enabled = false;
  p.ephemeral = true;
  p.auto_lock_minutes = std::nullopt;
  return p;
}

PolicySet work_preset() {
  PolicySet p = standard_preset();
  // Work differs from standard only in its 15-minute auto-lock.
  p.auto_lock_minutes = 15;
  return p;
}

// Standard, with session-only cookies cleared on close and the balanced
// fingerprint defences.
PolicySet research_preset() {
  PolicySet p = standard_preset();
  p.cookies = CookiePolicy{
      .mode = CookieMode::SessionOnly, .site_exceptions = {}, .clear_on_close = true};
  p.fingerprint_level = FingerprintLevel::Balanced;
  // These fields are set one at a time on standard's fingerprint settings, so reduce_user_agent
  // stays true and webrtc stays PublicInterfaceOnly.
  p.fingerprint.reduce_language = true;
  p.fingerprint.block_sensors = true;
  p.fingerprint.disable_battery_api = true;
  return p;
}

}  // namespace

PolicySet default_policy_set(ProfileType type) {
  switch (type) {
    case ProfileType::Hardened: return hardened_preset();
    case ProfileType::Disposable: return disposable_preset();
    case ProfileType::Work: return work_preset();
    case ProfileType::Research: return research_preset();
    // Standard and Custom both leave the switch, as does any code outside the six listed, and all
    // of them get the standard preset.
    case ProfileType::Standard:
    case ProfileType::Custom: break;
  }
  return standard_preset();
}

}  // namespace tessary::profiles
