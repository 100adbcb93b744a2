/*
 * Tests the stored JSON form of a policy set: the shapes the reader accepts, its exact error texts
 * and positions, and round trips through the writer. Most cases take the written standard preset,
 * replace the value of one top-level key with with_top, and read the result back. Each case
 * therefore changes a single key in an otherwise valid record.
 */
#include "profile_types/policy_set_json.h"

#include <string>

#include <gtest/gtest.h>

#include "profile_types/presets.h"

namespace tessary::profiles {
namespace {

// This is built once from the standard preset, and every with_top edit starts from this text.
const std::string kStandard = write_policy_set(default_policy_set(ProfileType::Standard));

// The standard text with the value of one top-level key replaced by the
// given JSON text (or the key dropped when `value` is empty).
std::string with_top(const std::string& key, const std::string& value) {
  auto parsed = json::parse(kStandard);
  std::string out = "{";
  // Members come back in stored order, so the rebuilt text keeps the declared key order.
  // out.size() > 1 means a member already follows the opening brace, so a comma is needed.
  for (const auto& [k, v] : *parsed->if_object()) {
    const std::string member = k == key ? value : json::to_string(v, json::KeyOrder::AsStored);
    // Only the replaced key can yield an empty member, which is how an empty `value` drops the
    // key.
    if (member.empty()) continue;
    if (out.size() > 1) out += ',';
    json::write_string(out, k);
    out += ':' + member;
  }
  return out + "}";
}

ReadResult<PolicySet> read_with(const std::string& key, const std::string& value) {
  return read_policy_set(with_top(key, value));
}

TEST(ReadPolicySet, AutoLockMinutesIsAnOptionalU32) {
  struct Case {
    const char* value;  // "" drops the key
    bool ok;
    std::optional<std::uint32_t> minutes;
  };
  // 4294967295 is the largest u32 and is read, while 4294967296 is one past it and is refused.
  // Both a missing key and null give nullopt. Negatives, fractions, exponent forms, strings and
  // booleans all fail.
  const Case cases[] = {
      {"", true, std::nullopt},        {"null", true, std::nullopt},
      {"0", true, 0U},                 {"4294967295", true, 4294967295U},
      {"-1", false, {}},               {"1.5", false, {}},
      {"1e3", false, {}},              {"4294967296", false, {}},
      {"\"10\"", false, {}},           {"true", false, {}},
  };
  for (const Case& c : cases) {
    auto read = read_with("auto_lock_minutes", c.value);
    ASSERT_EQ(read.ok(), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(read->auto_lock_minutes, c.minutes) << c.value;
    }
  }
}

TEST(ReadPolicySet, CookiesNeedOnlyTheirMode) {
  // Keys left out of the cookies object keep their defaults, an empty list and false.
  auto only_mode = read_with("cookies", R"({"mode":"block_all"})");
  ASSERT_TRUE(only_mode.ok());
  EXPECT_EQ(only_mode->cookies, (CookiePolicy{CookieMode::BlockAll, {}, false}));

  // In the array form, elements are taken by position: mode, site exceptions, then clear_on_close.
  // A one-element array holding just the mode is accepted.
  auto as_array = read_with("cookies", R"(["partition_third_party",["a.example","b"],true])");
  ASSERT_TRUE(as_array.ok());
  EXPECT_EQ(as_array->cookies,
            (CookiePolicy{CookieMode::PartitionThirdParty, {"a.example", "b"}, true}));
  EXPECT_TRUE(read_with("cookies", R"(["session_only"])").ok());

  // These are refused: a missing mode, an empty array, a fourth element, a non-string exception, a
  // non-boolean flag, and a bare string in place of the record.
  for (const char* bad : {R"({"site_exceptions":[],"clear_on_close":false})", "[]",
                          R"(["session_only",[],false,1])", R"({"mode":"block_all","site_exceptions":[1]})",
                          R"({"mode":"block_all","clear_on_close":"no"})", R"("block_all")"}) {
    EXPECT_FALSE(read_with("cookies", bad).ok()) << bad;
  }
  EXPECT_EQ(read_with("cookies", R"({"clear_on_close":true})").error().description,
            "missing field `mode`");
}

TEST(ReadPolicySet, FingerprintNeedsAllSevenKeysAndIgnoresOthers) {
  const std::string full =
      R"({"reduce_user_agent":true,"reduce_language":false,"webrtc":"disable","block_device_apis":false,)"
      R"("block_sensors":false,"media_enumeration_protection":"deny_until_grant","disable_battery_api":false)";
  // An unknown key is skipped even when its value nests arrays and objects.
  auto extra = read_with("fingerprint", full + R"(,"future":[1,{"x":2}]})");
  ASSERT_TRUE(extra.ok());
  EXPECT_EQ(extra->fingerprint.webrtc, WebRtcPolicy::Disable);
  EXPECT_EQ(extra->fingerprint.media_enumeration_protection,
            MediaEnumerationProtection::DenyUntilGrant);

  auto missing = read_with("fingerprint", R"({"reduce_user_agent":true})");
  ASSERT_FALSE(missing.ok());
  // The first missing key in declared order is the one named, here reduce_language.
  EXPECT_EQ(missing.error().description, "missing field `reduce_language`");
}

TEST(ReadPolicySet, DnsIsTaggedByMode) {
  struct Case {
    const char* value;
    bool ok;
    DnsMode mode;
  };
  // Key order inside the object is free, and an empty or non-URL resolver text is accepted.
  // Repeated keys, wrong case, a missing or non-string field, a bare string, and an array without
  // the needed second element are refused.
  const Case cases[] = {
      {R"({"resolver_url":"https://dns.example/q","mode":"doh_strict"})", true,
       DnsMode::doh_strict("https://dns.example/q")},
      {R"({"mode":"doh_attempt","resolver_url":""})", true, DnsMode::doh_attempt("")},
      {R"({"mode":"system","resolver_url":"ignored"})", true, DnsMode::system()},
      {R"({"mode":"vesk_dns","other":1})", true, DnsMode::vesk_dns()},
      {R"(["doh_attempt","not a url"])", true, DnsMode::doh_attempt("not a url")},
      {R"(["system"])", true, DnsMode::system()},
      {R"({"mode":"doh_strict"})", false, {}},
      {R"({"mode":"System"})", false, {}},
      {R"({"mode":"system","mode":"system"})", false, {}},
      {R"({"mode":"doh_strict","resolver_url":"a","resolver_url":"b"})", false, {}},
      {R"({"mode":"doh_strict","resolver_url":5})", false, {}},
      {R"({"resolver_url":"x"})", false, {}},
      {R"({"mode":1})", false, {}},
      {R"("system")", false, {}},
      {R"(["doh_strict"])", false, {}},
      {R"([])", false, {}},
  };
  for (const Case& c : cases) {
    auto read = read_with("dns", c.value);
    ASSERT_EQ(read.ok(), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(read->dns, c.mode) << c.value;
    }
  }
}

TEST(ReadPolicySet, PlainEnumerationsTakeTheTextOrTheObjectHoldingNull) {
  // A plain enumeration reads either its word or an object whose one key is the word holding null.
  // A non-null value, two keys, a different case, or the numeric code fails.
  auto as_object = read_with("https", R"({"strict":null})");
  ASSERT_TRUE(as_object.ok());
  EXPECT_EQ(as_object->https, HttpsMode::Strict);
  for (const char* bad : {R"({"strict":true})", R"("Strict")", R"({"strict":null,"disabled":null})", "3"}) {
    EXPECT_FALSE(read_with("https", bad).ok()) << bad;
  }
  // With a single allowed word the error reads "expected `disabled`"; with several it reads
  // "expected one of" and lists them all.
  EXPECT_EQ(read_with("extensions", R"("enabled")").error().description,
            "unknown variant `enabled`, expected `disabled`");
  EXPECT_EQ(read_with("cookies", R"({"mode":"nope"})").error().description,
            "unknown variant `nope`, expected one of `block_third_party`, "
            "`partition_third_party`, `session_only`, `block_all`");
}

TEST(ReadPolicySet, SuggestionsNameAProviderOnlyWhenRemote) {
  // The reader takes provider before mode, and the writer below puts mode first.
  auto remote = read_with("suggestions", R"({"provider":"search.example","mode":"remote"})");
  ASSERT_TRUE(remote.ok());
  EXPECT_EQ(remote->suggestions, (SuggestionPolicy{SuggestionPolicy::Mode::Remote, "search.example"}));
  EXPECT_FALSE(read_with("suggestions", R"({"mode":"remote"})").ok());
  EXPECT_NE(write_policy_set(*remote).find(R"("suggestions":{"mode":"remote","provider":"search.example"})"),
            std::string::npos);
}

TEST(ReadPolicySet, BooleansMustBeJsonBooleans) {
  // Neither numbers, strings nor null stand in for a boolean.
  for (const char* bad : {"1", "\"true\"", "null"}) {
    EXPECT_FALSE(read_with("history_enabled", bad).ok()) << bad;
  }
  EXPECT_EQ(read_with("ephemeral", "").error().description, "missing field `ephemeral`");
}

TEST(ReadPolicySet, TheArrayFormHoldsAllTwelveValues) {
  // The twelve values are taken in stored order, which is the positional order the array form
  // needs.
  auto object = json::parse(kStandard);
  json::Array values;
  for (const auto& member : *object->if_object()) values.push_back(member.second);
  const std::string twelve = json::to_string(values, json::KeyOrder::AsStored);
  auto read = read_policy_set(twelve);
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(*read, default_policy_set(ProfileType::Standard));

  values.pop_back();
  auto eleven = read_policy_set(json::to_string(values, json::KeyOrder::AsStored));
  ASSERT_FALSE(eleven.ok());
  // With eleven values, the error names the count found and the count expected.
  EXPECT_EQ(eleven.error().description, "invalid length 11, expected struct PolicySet with 12 elements");

  // Adding two nulls after the pop gives thirteen elements, which is also refused.
  values.push_back(nullptr);
  values.push_back(nullptr);
  EXPECT_FALSE(read_policy_set(json::to_string(values, json::KeyOrder::AsStored)).ok());
}

TEST(ReadPolicySet, TheTextAroundTheRecordIsChecked) {
  // Whitespace before and after the record is accepted.
  EXPECT_TRUE(read_policy_set(" \n" + kStandard + "\t\r\n ").ok());
  auto trailing = read_policy_set(kStandard + " x");
  ASSERT_FALSE(trailing.ok());
  EXPECT_NE(trailing.error().to_string().find(" at line 1 column "), std::string::npos);
  EXPECT_FALSE(read_policy_set(kStandard + kStandard).ok());
  EXPECT_FALSE(read_policy_set("").ok());
  EXPECT_FALSE(read_policy_set("\"standard\"").ok());

  // A repeated known key is refused; an unknown one is skipped.
  std::string repeated = kStandard;
  repeated.insert(1, R"("https":"strict",)");
  EXPECT_EQ(read_policy_set(repeated).error().description, "duplicate field `https`");
  std::string unknown = kStandard;
  unknown.insert(1, R"("later":{"a":[1,2,{"b":null}]},)");
  EXPECT_TRUE(read_policy_set(unknown).ok());

  // Nesting is bounded even inside skipped keys.
  std::string deep = kStandard;
  // The record object holds the skipped key, so 127 nested arrays inside it are refused while 126
  // are read.
  deep.insert(1, "\"deep\":" + std::string(127, '[') + std::string(127, ']') + ",");
  EXPECT_FALSE(read_policy_set(deep).ok());
  std::string allowed = kStandard;
  allowed.insert(1, "\"deep\":" + std::string(126, '[') + std::string(126, ']') + ",");
  EXPECT_TRUE(read_policy_set(allowed).ok());
}

TEST(ReadPolicySet, TheFirstFaultInTheTextIsReportedWhereItStands) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"https":"x"})",
       "unknown variant `x`, expected one of `disabled`, `upgrade_when_possible`, "
       "`strict_except_local`, `strict` at line 1 column 12"},
      {R"({"https":"strict","cookies":{"mode":"bogus"}})",
       "unknown variant `bogus`, expected one of `block_third_party`, `partition_third_party`, "
       "`session_only`, `block_all` at line 1 column 43"},
      {R"({"https":{"strict":true}})", "invalid type: boolean `true`, expected unit at line 1 column 23"},
      {R"({"https":"strict","cookies":{"mode":"block_all","site_exceptions":[1]}})",
       "invalid type: integer `1`, expected a string at line 1 column 68"},
      {R"({"https":"strict","cookies":{"clear_on_close":1}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 47"},
      {R"({"https":"strict","cookies":{}})", "missing field `mode` at line 1 column 30"},
      {R"({"auto_lock_minutes":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 23"},
      {R"({"auto_lock_minutes":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 24"},
      {"{\n\"https\":\"strict\"\n}", "missing field `cookies` at line 3 column 1"},
      {"[1]", "expected value at line 1 column 2"},
  };
  for (const Case& c : cases) {
    auto read = read_policy_set(c.text);
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.error().to_string(), c.error) << c.text;
  }
  // A tagged part is checked once it has been read whole.
  auto dns = read_with("dns", R"({"mode":"doh_strict"})");
  ASSERT_FALSE(dns.ok());
  EXPECT_EQ(dns.error().description, "missing field `resolver_url`");
  EXPECT_NE(dns.error().line, 0U);
}

TEST(WritePolicySet, EscapesStringsTheStoredWay) {
  PolicySet policies = default_policy_set(ProfileType::Standard);
  policies.cookies.site_exceptions = {"quote\" back\\ \b\t\n\f\r \x01\x1f / \xc3\xa9 \x7f"};
  policies.dns = DnsMode::doh_attempt("https://r.example/dns-query");
  const std::string text = write_policy_set(policies);
  EXPECT_NE(text.find(R"("site_exceptions":["quote\" back\\ \b\t\n\f\r \u0001\u001f / )"
                      "\xc3\xa9 \x7f\"]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("dns":{"mode":"doh_attempt","resolver_url":"https://r.example/dns-query"})"),
            std::string::npos);
  auto read = read_policy_set(text);
  ASSERT_TRUE(read.ok());
  // The escaped text reads back to an equal policy set.
  EXPECT_EQ(*read, policies);
}

TEST(DownloadPolicyReader, NeedsAllThreeFlags) {
  // The key order of an already parsed value is free; only block_insecure_sources is true here.
  auto value = json::parse(R"({"block_insecure_sources":true,"block_dangerous":false,"always_ask_destination":false})");
  auto policy = download_policy_from_value(*value);
  ASSERT_TRUE(policy.ok());
  EXPECT_EQ(*policy, (DownloadPolicy{.block_insecure_sources = true}));
  // The reader also takes the three flags positionally, but refuses a missing key or a two-element
  // array.
  EXPECT_TRUE(download_policy_from_value(*json::parse("[true,false,true]")).ok());
  EXPECT_FALSE(download_policy_from_value(*json::parse(R"({"block_dangerous":true})")).ok());
  EXPECT_FALSE(download_policy_from_value(*json::parse("[true,false]")).ok());
}

}  // namespace
}  // namespace tessary::profiles
