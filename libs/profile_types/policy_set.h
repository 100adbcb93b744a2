// A profile's privacy settings. The registry stores a profile's policy set
// once, sealed, when the profile is created; unlocking reads it back. DNS
// modes and download policies also travel on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::profiles {

enum class HttpsMode : std::uint8_t {
  Disabled = 0,
  UpgradeWhenPossible = 1,
  StrictExceptLocal = 2,
  Strict = 3,
};

enum class CookieMode : std::uint8_t {
  BlockThirdParty = 0,
  PartitionThirdParty = 1,
  SessionOnly = 2,
  BlockAll = 3,
};

enum class FingerprintLevel : std::uint8_t {
  Standard = 0,
  Balanced = 1,
  Strict = 2,
  Maximum = 3,
};

enum class WebRtcPolicy : std::uint8_t {
  Default = 0,
  PublicInterfaceOnly = 1,
  DisableNonProxiedUdp = 2,
  Disable = 3,
};

enum class MediaEnumerationProtection : std::uint8_t {
  LabelsHiddenUntilGrant = 0,
  DenyUntilGrant = 1,
};

enum class ExtensionPolicy : std::uint8_t {
  Disabled = 0,
};

struct CookiePolicy {
  CookieMode mode = CookieMode::BlockThirdParty;
  // Any strings, kept as received; nothing checks their form.
  std::vector<std::string> site_exceptions;
  bool clear_on_close = false;

  friend bool operator==(const CookiePolicy&, const CookiePolicy&) = default;
};

struct FingerprintSettings {
  bool reduce_user_agent = false;
  bool reduce_language = false;
  WebRtcPolicy webrtc = WebRtcPolicy::Default;
  bool block_device_apis = false;
  bool block_sensors = false;
  MediaEnumerationProtection media_enumeration_protection =
      MediaEnumerationProtection::LabelsHiddenUntilGrant;
  bool disable_battery_api = false;

  friend bool operator==(const FingerprintSettings&, const FingerprintSettings&) = default;
};

// How names are resolved. Only the two DNS-over-HTTPS modes use the resolver
// text, which is taken as given (no URL check, the empty text included).
struct DnsMode {
  enum class Kind : std::uint8_t {
    System = 0,
    DohAttempt = 1,
    DohStrict = 2,
    VeskDns = 3,
  };
  Kind kind = Kind::System;
  std::string resolver_url;

  static DnsMode system() { return {Kind::System, {}}; }
  static DnsMode doh_attempt(std::string url) { return {Kind::DohAttempt, std::move(url)}; }
  static DnsMode doh_strict(std::string url) { return {Kind::DohStrict, std::move(url)}; }
  static DnsMode vesk_dns() { return {Kind::VeskDns, {}}; }
  bool has_resolver() const { return kind == Kind::DohAttempt || kind == Kind::DohStrict; }

  friend bool operator==(const DnsMode&, const DnsMode&) = default;
};

struct DownloadPolicy {
  bool block_dangerous = false;
  bool always_ask_destination = false;
  bool block_insecure_sources = false;

  friend bool operator==(const DownloadPolicy&, const DownloadPolicy&) = default;
};

// Where search suggestions may come from; only `Remote` names a provider.
struct SuggestionPolicy {
  enum class Mode : std::uint8_t {
    Off = 0,
    LocalOnly = 1,
    Remote = 2,
  };
  Mode mode = Mode::Off;
  std::string provider;

  friend bool operator==(const SuggestionPolicy&, const SuggestionPolicy&) = default;
};

// Fields in their declared order, which is also the key order of the stored
// JSON record.
struct PolicySet {
  HttpsMode https = HttpsMode::UpgradeWhenPossible;
  CookiePolicy cookies;
  FingerprintLevel fingerprint_level = FingerprintLevel::Standard;
  FingerprintSettings fingerprint;
  DnsMode dns;
  DownloadPolicy downloads;
  SuggestionPolicy suggestions;
  ExtensionPolicy extensions = ExtensionPolicy::Disabled;
  bool history_enabled = true;
  bool ephemeral = false;
  bool strip_tracking_params = true;
  std::optional<std::uint32_t> auto_lock_minutes;  // absent: no auto-lock

  friend bool operator==(const PolicySet&, const PolicySet&) = default;
};

// The texts of the enumerations, the only form that leaves the process.
std::string_view https_mode_name(HttpsMode mode);
std::string_view cookie_mode_name(CookieMode mode);
std::string_view fingerprint_level_name(FingerprintLevel level);
std::string_view webrtc_policy_name(WebRtcPolicy policy);
std::string_view media_enumeration_protection_name(MediaEnumerationProtection protection);
std::string_view extension_policy_name(ExtensionPolicy policy);
std::string_view dns_mode_name(DnsMode::Kind kind);
std::string_view suggestion_mode_name(SuggestionPolicy::Mode mode);

}  // namespace tessary::profiles
