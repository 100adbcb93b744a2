/*
 * Converts a PolicySet to and from its stored JSON record. Writing appends keys to json::Object
 * values in declared order, and write_policy_set renders them in that order. Reading describes
 * each record once as a list of Field entries, each binding a key to a member of a local output
 * object. The same list serves read_policy_set, which reads from the text as it streams, and
 * policy_set_from_value, which reads an already parsed value. The two parts tagged by "mode", DNS
 * and suggestions, go through read_mode_variant, so they are checked only after they have been
 * read whole.
 */
#include "profile_types/policy_set_json.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_record.h"
#include "profile_types/policy_names.h"

namespace tessary::profiles {

namespace {

using json::Object;
using json::Value;

// ----- writing ---------------------------------------------------------------

Value cookies_to_value(const CookiePolicy& cookies) {
  json::Array exceptions;
  exceptions.reserve(cookies.site_exceptions.size());
  // Site texts are copied in order as JSON strings, with no check of their form.
  for (const std::string& site : cookies.site_exceptions) exceptions.emplace_back(site);
  Object out;
  out.append("mode", cookie_mode_name(cookies.mode));
  out.append("site_exceptions", std::move(exceptions));
  out.append("clear_on_close", cookies.clear_on_close);
  return out;
}

Value fingerprint_to_value(const FingerprintSettings& f) {
  Object out;
  out.append("reduce_user_agent", f.reduce_user_agent);
  out.append("reduce_language", f.reduce_language);
  out.append("webrtc", webrtc_policy_name(f.webrtc));
  out.append("block_device_apis", f.block_device_apis);
  out.append("block_sensors", f.block_sensors);
  out.append("media_enumeration_protection",
             media_enumeration_protection_name(f.media_enumeration_protection));
  out.append("disable_battery_api", f.disable_battery_api);
  return out;
}

Value suggestions_to_value(const SuggestionPolicy& suggestions) {
  Object out;
  out.append("mode", suggestion_mode_name(suggestions.mode));
  // The provider is written only for Remote, which matches the reader's demand for it. For any
  // other mode a set provider is dropped, so it reads back empty.
  if (suggestions.mode == SuggestionPolicy::Mode::Remote) {
    out.append("provider", suggestions.provider);
  }
  return out;
}

// ----- reading ---------------------------------------------------------------
//
// Each record's fields are listed once and read the same way from the stored
// text (as it streams by, so that the first fault in the text is the one
// reported, where the reader met it) and from a parsed request parameter.

using json::Field;

// A policy variant tagged by "mode": its index, and the text of its one
// field into `field` (`field_names` holds each variant's field key, empty for
// a variant without one).
ReadResult<std::size_t> read_mode_variant(const Value& value, std::string_view name,
                                          std::span<const std::string_view> modes,
                                          std::span<const std::string_view> field_names,
                                          std::string& field) {
  // read_tagged_variant matches "mode" against `modes` and then calls the lambda with the chosen
  // index to learn which further keys that variant needs. Keys the lambda does not name are
  // skipped; the tests show this with a resolver_url under system.
  return json::read_tagged_variant(
      value, {.name = name, .tag = "mode", .variants = modes},
      [&](std::size_t index) -> std::vector<Field> {
        // An empty field name means the variant has no field, and `field` keeps whatever it held.
        if (field_names[index].empty()) return {};
        return {{field_names[index], json::string_into(field)}};
      });
}

ReadResult<SuggestionPolicy> suggestions_from_value(const Value& value) {
  SuggestionPolicy out;
  TRY_ASSIGN(const std::size_t mode,
             read_mode_variant(value, "SuggestionPolicy", names::kSuggestionModes,
                               names::kSuggestionModeFields, out.provider));
  // The index can be cast straight to the enumeration because kSuggestionModes lists the words in
  // code order.
  out.mode = static_cast<SuggestionPolicy::Mode>(mode);
  return out;
}

// Only the mode is required, in the array form too.
std::vector<Field> cookie_fields(CookiePolicy& out) {
  // Fields marked true are optional. If they are absent they keep the defaults of `out`: an empty
  // exception list and false.
  return {
      {"mode", json::unit_variant_into(out.mode, names::kCookieModes)},
      {"site_exceptions", json::string_list_into(out.site_exceptions), true},
      {"clear_on_close", json::bool_into(out.clear_on_close), true},
  };
}

std::vector<Field> fingerprint_fields(FingerprintSettings& out) {
  return {
      {"reduce_user_agent", json::bool_into(out.reduce_user_agent)},
      {"reduce_language", json::bool_into(out.reduce_language)},
      {"webrtc", json::unit_variant_into(out.webrtc, names::kWebRtcPolicies)},
      {"block_device_apis", json::bool_into(out.block_device_apis)},
      {"block_sensors", json::bool_into(out.block_sensors)},
      {"media_enumeration_protection",
       json::unit_variant_into(out.media_enumeration_protection,
                               names::kMediaEnumerationProtections)},
      {"disable_battery_api", json::bool_into(out.disable_battery_api)},
  };
}

std::vector<Field> download_fields(DownloadPolicy& out) {
  return {
      {"block_dangerous", json::bool_into(out.block_dangerous)},
      {"always_ask_destination", json::bool_into(out.always_ask_destination)},
      {"block_insecure_sources", json::bool_into(out.block_insecure_sources)},
  };
}

// Every field but the last is required; the array form holds all twelve.
std::vector<Field> policy_set_fields(PolicySet& out) {
  // Each Field binds into a member of `out`, so the list must be built from the object that is
  // later returned and used while `out` is alive. Positions here also fix the order of the
  // twelve-element array form.
  return {
      {"https", json::unit_variant_into(out.https, names::kHttpsModes)},
      {"cookies", json::record_into("struct CookiePolicy",
                                    [&out] { return cookie_fields(out.cookies); }, 1)},
      {"fingerprint_level", json::unit_variant_into(out.fingerprint_level, names::kFingerprintLevels)},
      {"fingerprint", json::record_into("struct FingerprintSettings",
                                        [&out] { return fingerprint_fields(out.fingerprint); })},
      {"dns", json::parsed_into(out.dns, &dns_mode_from_value)},
      {"downloads", json::record_into("struct DownloadPolicy",
                                      [&out] { return download_fields(out.downloads); })},
      {"suggestions", json::parsed_into(out.suggestions, &suggestions_from_value)},
      {"extensions", json::unit_variant_into(out.extensions, names::kExtensionPolicies)},
      {"history_enabled", json::bool_into(out.history_enabled)},
      {"ephemeral", json::bool_into(out.ephemeral)},
      {"strip_tracking_params", json::bool_into(out.strip_tracking_params)},
      {"auto_lock_minutes", json::optional_u32_into(out.auto_lock_minutes), true},
  };
}

}  // namespace

Value dns_mode_to_value(const DnsMode& mode) {
  Object out;
  out.append("mode", dns_mode_name(mode.kind));
  // Only the two DNS-over-HTTPS kinds write resolver_url. A URL left on system or vesk_dns is not
  // stored.
  if (mode.has_resolver()) out.append("resolver_url", mode.resolver_url);
  return out;
}

Value download_policy_to_value(const DownloadPolicy& policy) {
  Object out;
  out.append("block_dangerous", policy.block_dangerous);
  out.append("always_ask_destination", policy.always_ask_destination);
  out.append("block_insecure_sources", policy.block_insecure_sources);
  return out;
}

// The order of the appends is the stored key order, which is also the element order the array form
// of the reader expects.
Value policy_set_to_value(const PolicySet& p) {
  Object out;
  out.append("https", https_mode_name(p.https));
  out.append("cookies", cookies_to_value(p.cookies));
  out.append("fingerprint_level", fingerprint_level_name(p.fingerprint_level));
  out.append("fingerprint", fingerprint_to_value(p.fingerprint));
  out.append("dns", dns_mode_to_value(p.dns));
  out.append("downloads", download_policy_to_value(p.downloads));
  out.append("suggestions", suggestions_to_value(p.suggestions));
  out.append("extensions", extension_policy_name(p.extensions));
  out.append("history_enabled", p.history_enabled);
  out.append("ephemeral", p.ephemeral);
  out.append("strip_tracking_params", p.strip_tracking_params);
  // Absence is written as an explicit null rather than leaving out the key, so every stored record
  // has all twelve keys.
  out.append("auto_lock_minutes", p.auto_lock_minutes
                                      ? Value(static_cast<std::uint64_t>(*p.auto_lock_minutes))
                                      : Value(nullptr));
  return out;
}

std::string write_policy_set(const PolicySet& policies) {
  // AsStored keeps the append order instead of sorting the keys.
  return json::to_string(policy_set_to_value(policies), json::KeyOrder::AsStored);
}

ReadResult<DnsMode> dns_mode_from_value(const Value& value) {
  DnsMode out;
  TRY_ASSIGN(const std::size_t kind, read_mode_variant(value, "DnsMode", names::kDnsModes,
                                                        names::kDnsModeFields, out.resolver_url));
  out.kind = static_cast<DnsMode::Kind>(kind);
  return out;
}

ReadResult<DownloadPolicy> download_policy_from_value(const Value& value) {
  DownloadPolicy out;
  // The fields point into `out`, so reading fills `out` in place, and it is returned only if the
  // read succeeds.
  const std::vector<Field> fields = download_fields(out);
  TRY(json::read_record(value, "struct DownloadPolicy", fields));
  return out;
}

ReadResult<PolicySet> policy_set_from_value(const Value& value) {
  PolicySet out;
  const std::vector<Field> fields = policy_set_fields(out);
  TRY(json::read_record(value, "struct PolicySet", fields));
  return out;
}

ReadResult<PolicySet> read_policy_set(std::string_view text) {
  PolicySet out;
  const std::vector<Field> fields = policy_set_fields(out);
  // read_document also checks the text around the record; the tests show that surrounding
  // whitespace passes while trailing text, a second record, or empty text fails.
  TRY(json::read_document(
      text, [&](json::Parser& p) { return json::read_record(p, "struct PolicySet", fields); }));
  return out;
}

}  // namespace tessary::profiles
