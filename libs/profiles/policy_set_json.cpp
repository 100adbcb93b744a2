/*
 * Converts a PolicySet to and from JSON. Writing builds a json::Value tree with one object per
 * sub-policy, appending keys in a fixed order and printing them in that order, so the same policy
 * always gives the same bytes. There are two readers. policy_set_from_value checks an already
 * parsed Value through record::Fields. read_policy_set reads the text as it streams, with one
 * callback per field writing straight into the result, so a fault carries its line and column. The
 * dns and suggestions variants are read whole and checked by the Value readers on both paths.
 */
#include "profiles/policy_set_json.h"

#include <array>

#include "common/json_record.h"
#include "profiles/policy_names.h"

namespace tessary::profiles {

namespace {

using json::Object;
using json::Value;

// ----- writing ---------------------------------------------------------------

Value cookies_to_value(const CookiePolicy& cookies) {
  json::Array exceptions;
  exceptions.reserve(cookies.site_exceptions.size());
  for (const std::string& site : cookies.site_exceptions) exceptions.emplace_back(site);
  Object out;
  // The keys are written in append order. Reordering these calls changes the stored text, which
  // the preset tests compare byte for byte.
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
  // Only the Remote mode writes a provider; every other mode writes just its name, as in
  // {"mode":"local_only"}.
  if (suggestions.mode == SuggestionPolicy::Mode::Remote) {
    out.append("provider", suggestions.provider);
  }
  return out;
}

// ----- reading ---------------------------------------------------------------

template <class Enum, std::size_t N>
ReadResult<Enum> read_enum(const Value& value, const std::array<std::string_view, N>& names) {
  // read_unit_variant returns the word's position in names. The cast therefore relies on each
  // names array listing its words in the enum's value order.
  TRY_ASSIGN(const std::size_t index, record::read_unit_variant(value, names));
  return static_cast<Enum>(index);
}

constexpr std::array<std::string_view, 3> kCookieFields = {"mode", "site_exceptions",
                                                           "clear_on_close"};

ReadResult<CookiePolicy> read_cookies(const Value& value) {
  TRY_ASSIGN(const record::Fields fields, record::Fields::of(value, "CookiePolicy", kCookieFields, 1));
  CookiePolicy out;
  // Only mode is required. A missing site_exceptions or clear_on_close keeps CookiePolicy's
  // default.
  TRY_ASSIGN(const Value* mode, fields.require(0));
  TRY_ASSIGN(out.mode, read_enum<CookieMode>(*mode, names::kCookieModes));
  if (const Value* sites = fields.get(1)) {
    TRY_ASSIGN(out.site_exceptions, record::read_string_list(*sites));
  }
  if (const Value* clear = fields.get(2)) {
    TRY_ASSIGN(out.clear_on_close, record::read_bool(*clear));
  }
  return out;
}

constexpr std::array<std::string_view, 7> kFingerprintFields = {
    "reduce_user_agent", "reduce_language",           "webrtc",
    "block_device_apis", "block_sensors",             "media_enumeration_protection",
    "disable_battery_api"};

ReadResult<FingerprintSettings> read_fingerprint(const Value& value) {
  TRY_ASSIGN(const record::Fields fields,
             record::Fields::of(value, "FingerprintSettings", kFingerprintFields, 7));
  // All seven fields are looked up before any is converted, so a missing field is reported ahead
  // of a mistyped one.
  const Value* v[7];
  for (std::size_t i = 0; i < 7; ++i) {
    TRY_ASSIGN(v[i], fields.require(i));
  }
  FingerprintSettings out;
  TRY_ASSIGN(out.reduce_user_agent, record::read_bool(*v[0]));
  TRY_ASSIGN(out.reduce_language, record::read_bool(*v[1]));
  TRY_ASSIGN(out.webrtc, read_enum<WebRtcPolicy>(*v[2], names::kWebRtcPolicies));
  TRY_ASSIGN(out.block_device_apis, record::read_bool(*v[3]));
  TRY_ASSIGN(out.block_sensors, record::read_bool(*v[4]));
  TRY_ASSIGN(out.media_enumeration_protection,
             read_enum<MediaEnumerationProtection>(*v[5], names::kMediaEnumerationProtections));
  TRY_ASSIGN(out.disable_battery_api, record::read_bool(*v[6]));
  return out;
}

ReadResult<SuggestionPolicy> read_suggestions(const Value& value) {
  TRY_ASSIGN(record::TaggedVariant variant,
             record::read_tagged_variant(value, names::kSuggestionModes,
                                         names::kSuggestionModeFields));
  // The variant index becomes the mode, and its field carries the provider.
  return SuggestionPolicy{static_cast<SuggestionPolicy::Mode>(variant.index),
                          std::move(variant.field)};
}

constexpr std::array<std::string_view, 12> kPolicyFields = {
    "https",     "cookies",     "fingerprint_level", "fingerprint",
    "dns",       "downloads",   "suggestions",       "extensions",
    "history_enabled", "ephemeral", "strip_tracking_params", "auto_lock_minutes"};

constexpr std::array<std::string_view, 3> kDownloadFields = {
    "block_dangerous", "always_ask_destination", "block_insecure_sources"};

}  // namespace

Value dns_mode_to_value(const DnsMode& mode) {
  Object out;
  out.append("mode", dns_mode_name(mode.kind));
  // resolver_url is written only when has_resolver() is true.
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
  // An empty optional is written as null. A set value is widened to an unsigned 64-bit number, so
  // 10 is written as 10.
  out.append("auto_lock_minutes", p.auto_lock_minutes
                                      ? Value(static_cast<std::uint64_t>(*p.auto_lock_minutes))
                                      : Value(nullptr));
  return out;
}

std::string write_policy_set(const PolicySet& policies) {
  // AsStored keeps the append order from policy_set_to_value rather than sorting keys.
  return json::to_string(policy_set_to_value(policies), json::KeyOrder::AsStored);
}

ReadResult<DnsMode> dns_mode_from_value(const Value& value) {
  TRY_ASSIGN(record::TaggedVariant variant,
             record::read_tagged_variant(value, names::kDnsModes, names::kDnsModeFields));
  return DnsMode{static_cast<DnsMode::Kind>(variant.index), std::move(variant.field)};
}

ReadResult<DownloadPolicy> download_policy_from_value(const Value& value) {
  TRY_ASSIGN(const record::Fields fields,
             record::Fields::of(value, "DownloadPolicy", kDownloadFields, 3));
  const Value* v[3];
  for (std::size_t i = 0; i < 3; ++i) {
    TRY_ASSIGN(v[i], fields.require(i));
  }
  DownloadPolicy out;
  TRY_ASSIGN(out.block_dangerous, record::read_bool(*v[0]));
  TRY_ASSIGN(out.always_ask_destination, record::read_bool(*v[1]));
  TRY_ASSIGN(out.block_insecure_sources, record::read_bool(*v[2]));
  return out;
}

ReadResult<PolicySet> policy_set_from_value(const Value& value) {
  // Every field but the last is required, in the array form too.
  TRY_ASSIGN(const record::Fields fields, record::Fields::of(value, "PolicySet", kPolicyFields, 12));
  // Only the first eleven fields are required; auto_lock_minutes, at index 11, is read with get()
  // below.
  const Value* v[11];
  for (std::size_t i = 0; i < 11; ++i) {
    TRY_ASSIGN(v[i], fields.require(i));
  }
  PolicySet out;
  TRY_ASSIGN(out.https, read_enum<HttpsMode>(*v[0], names::kHttpsModes));
  TRY_ASSIGN(out.cookies, read_cookies(*v[1]));
  TRY_ASSIGN(out.fingerprint_level, read_enum<FingerprintLevel>(*v[2], names::kFingerprintLevels));
  TRY_ASSIGN(out.fingerprint, read_fingerprint(*v[3]));
  TRY_ASSIGN(out.dns, dns_mode_from_value(*v[4]));
  TRY_ASSIGN(out.downloads, download_policy_from_value(*v[5]));
  TRY_ASSIGN(out.suggestions, read_suggestions(*v[6]));
  TRY_ASSIGN(out.extensions, read_enum<ExtensionPolicy>(*v[7], names::kExtensionPolicies));
  TRY_ASSIGN(out.history_enabled, record::read_bool(*v[8]));
  TRY_ASSIGN(out.ephemeral, record::read_bool(*v[9]));
  TRY_ASSIGN(out.strip_tracking_params, record::read_bool(*v[10]));
  // A missing or null auto_lock_minutes leaves the optional empty. Any other value must pass
  // read_u32.
  if (const Value* minutes = fields.get(11); minutes != nullptr && !minutes->is_null()) {
    TRY_ASSIGN(out.auto_lock_minutes, record::read_u32(*minutes));
  }
  return out;
}

// ----- reading the stored text ------------------------------------------------
//
// The stored text is read as it streams by, so that the first fault in the
// text is the one reported, at the place where the reader met it.

namespace {

using json::Field;
using json::Parser;
template <class T>
using TextResult = json::ReadResult<T>;

template <std::size_t N>
std::vector<std::string_view> name_list(const std::array<std::string_view, N>& names) {
  // Copies the fixed array into a vector, the list form that read_unit_enum takes.
  return {names.begin(), names.end()};
}

// A plain enumeration field: its text, or {text: null}.
template <class Enum, std::size_t N>
std::function<TextResult<void>(Parser&)> enum_into(Enum& out,
                                                  const std::array<std::string_view, N>& names) {
  // out is captured by reference, so the callback must run while the target record is alive. The
  // name list is copied into the lambda.
  return [&out, list = name_list(names)](Parser& p) -> TextResult<void> {
    TRY_ASSIGN(const std::size_t index, json::read_unit_enum(p, list));
    out = static_cast<Enum>(index);
    return {};
  };
}

std::function<TextResult<void>(Parser&)> bool_into(bool& out) {
  return [&out](Parser& p) -> TextResult<void> {
    // The first character is checked before parsing, so a non-boolean is reported as an invalid
    // type where the value starts. -1 means the text has ended. A value that starts with t or f
    // either fails to parse or is a boolean, which is why if_bool can be dereferenced.
    const int c = p.skip_whitespace();
    if (c == -1) return p.peek_error("EOF while parsing a value");
    if (c != 't' && c != 'f') return p.invalid_type("a boolean");
    TRY_ASSIGN(const Value value, p.parse_value());
    out = *value.if_bool();
    return {};
  };
}

// A JSON array of strings, element by element.
TextResult<void> read_string_list_text(Parser& p, std::vector<std::string>& out) {
  // Every element after the first must follow a comma. For example, [] ends at once, ["a",] fails
  // with "trailing comma", and ["a" "b"] fails with "expected `,` or `]`".
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[') return p.invalid_type("a sequence");
  TRY(p.enter());
  p.eat();
  // Clearing first makes the elements read replace the default list instead of adding to it.
  out.clear();
  for (bool first = true;; first = false) {
    c = p.skip_whitespace();
    if (c == ']') break;
    if (c == ',' && !first) {
      p.eat();
      c = p.skip_whitespace();
      if (c == ']') return p.peek_error("trailing comma");
    } else if (c == -1) {
      return p.peek_error("EOF while parsing a list");
    } else if (!first) {
      return p.peek_error("expected `,` or `]`");
    }
    TRY_ASSIGN(std::string text, json::read_string(p));
    out.push_back(std::move(text));
  }
  // end_array takes the closing bracket, and leave() pairs with the enter() above.
  TRY(p.end_array());
  p.leave();
  return {};
}

// A value read whole and then checked (the tagged enumerations, whose tag
// may stand anywhere among the keys); a fault is placed by the enclosing
// record.
template <class T>
std::function<TextResult<void>(Parser&)> whole_value_into(
    T& out, ReadResult<T> (*from_value)(const Value&)) {
  // The value is parsed whole because a tag may follow the other keys. A failed check is returned
  // without a place, and the enclosing record places it.
  return [&out, from_value](Parser& p) -> TextResult<void> {
    TRY_ASSIGN(const Value value, p.parse_value());
    auto read = from_value(value);
    if (!read.ok()) return json::unplaced(std::move(read).error().message);
    out = std::move(read).value();
    return {};
  };
}

ReadResult<SuggestionPolicy> suggestions_from_value(const Value& value) {
  return read_suggestions(value);
}

TextResult<void> read_cookies_text(Parser& p, CookiePolicy& out) {
  // Resetting first means any optional field the text leaves out holds CookiePolicy's default.
  out = CookiePolicy{};
  // The fields flagged true here are the same ones the Value path treats as optional:
  // site_exceptions and clear_on_close.
  const Field fields[] = {
      {"mode", enum_into(out.mode, names::kCookieModes)},
      {"site_exceptions",
       [&](Parser& q) { return read_string_list_text(q, out.site_exceptions); }, true},
      {"clear_on_close", bool_into(out.clear_on_close), true},
  };
  return json::read_record(p, "struct CookiePolicy", fields, 1);
}

TextResult<void> read_fingerprint_text(Parser& p, FingerprintSettings& out) {
  // None of the seven is flagged, matching the Value path's requirement that all seven be present.
  const Field fields[] = {
      {"reduce_user_agent", bool_into(out.reduce_user_agent)},
      {"reduce_language", bool_into(out.reduce_language)},
      {"webrtc", enum_into(out.webrtc, names::kWebRtcPolicies)},
      {"block_device_apis", bool_into(out.block_device_apis)},
      {"block_sensors", bool_into(out.block_sensors)},
      {"media_enumeration_protection",
       enum_into(out.media_enumeration_protection, names::kMediaEnumerationProtections)},
      {"disable_battery_api", bool_into(out.disable_battery_api)},
  };
  return json::read_record(p, "struct FingerprintSettings", fields);
}

TextResult<void> read_downloads_text(Parser& p, DownloadPolicy& out) {
  const Field fields[] = {
      {"block_dangerous", bool_into(out.block_dangerous)},
      {"always_ask_destination", bool_into(out.always_ask_destination)},
      {"block_insecure_sources", bool_into(out.block_insecure_sources)},
  };
  return json::read_record(p, "struct DownloadPolicy", fields);
}

TextResult<void> read_policy_set_text(Parser& p, PolicySet& out) {
  // The fields are listed in written order. Each callback binds a member of out by reference, and
  // the array is local, so it never outlives out.
  const Field fields[] = {
      {"https", enum_into(out.https, names::kHttpsModes)},
      {"cookies", [&](Parser& q) { return read_cookies_text(q, out.cookies); }},
      {"fingerprint_level", enum_into(out.fingerprint_level, names::kFingerprintLevels)},
      {"fingerprint", [&](Parser& q) { return read_fingerprint_text(q, out.fingerprint); }},
      {"dns", whole_value_into(out.dns, &dns_mode_from_value)},
      {"downloads", [&](Parser& q) { return read_downloads_text(q, out.downloads); }},
      {"suggestions", whole_value_into(out.suggestions, &suggestions_from_value)},
      {"extensions", enum_into(out.extensions, names::kExtensionPolicies)},
      {"history_enabled", bool_into(out.history_enabled)},
      {"ephemeral", bool_into(out.ephemeral)},
      {"strip_tracking_params", bool_into(out.strip_tracking_params)},
      {"auto_lock_minutes",
       [&](Parser& q) -> TextResult<void> {
         // Null clears the limit. Any other value must be an unsigned number no larger than
         // 4294967295, reported as "u32" otherwise; for example, 15 is stored as 15.
         TRY_ASSIGN(const bool is_null, json::read_null(q));
         if (is_null) {
           out.auto_lock_minutes.reset();
           return {};
         }
         TRY_ASSIGN(const std::uint64_t minutes, json::read_unsigned(q, 0xffffffffULL, "u32"));
         // The bound checked above keeps this narrowing cast lossless.
         out.auto_lock_minutes = static_cast<std::uint32_t>(minutes);
         return {};
       },
       true},
  };
  return json::read_record(p, "struct PolicySet", fields);
}

}  // namespace

// read_document runs the record callback over the whole text and fills policies in place. The
// result is returned only if reading succeeds.
ReadResult<PolicySet> read_policy_set(std::string_view text) {
  PolicySet policies;
  auto read = json::read_document(
      text, [&](Parser& p) { return read_policy_set_text(p, policies); });
  if (!read.ok()) {
    json::ParseError e = std::move(read).error();
    // The parse error's description, line and column are carried into the ReadError.
    return unexpected(ReadError{std::move(e.description), e.line, e.column});
  }
  return policies;
}

}  // namespace tessary::profiles
