// The URL and link methods seen from the outside: url.inspect, url.strip,
// url.isThirdParty and vesk.review, whole request line in, whole response
// line out.
#include <gtest/gtest.h>

#include <string>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

std::string invalid_url(const std::string& message, const std::string& diagnostics = "{}") {
  // The diagnostics text is passed through unchanged and defaults to the JSON text "{}". The parse
  // cases pass an object instead, for example {"parse_error":"relative URL without a base"} for
  // "not an address" and "open please". The empty and control-character cases keep the default.
  return error_line("u", "InvalidUrl", message, "warning", "Check the address and try again.", diagnostics);
}
// Builds the expected error line for a link that vesk.review turns away. It differs from
// invalid_url in its code, in passing "error" where invalid_url passes "warning", and in its hint.
// It gives error_line no diagnostics argument at all.
std::string link_rejected(const std::string& message) {
  return error_line("u", "VeskLinkRejected", message, "error", "This link failed validation and was not opened.");
}
// The body is spliced in verbatim, so key order, spacing and escaping in each expected body must
// match the output exactly. For example, result(R"({"third_party":false})") yields
// {"id":"u","result":{"third_party":false}}.
std::string result(const std::string& body) { return R"({"id":"u","result":)" + body + "}"; }

// One row of the table. The test builds a request from method and params and compares the single
// answer line with expected.
struct MethodCase {
  // Becomes the suffix of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
  // googletest accepts only letters, digits and underscores in such names and needs each one to be
  // unique, so every name here keeps to letters and underscores.
  const char* name;
  // Spliced between quotes in the request without any escaping, so it must be a plain method name
  // with no quote or backslash.
  std::string method;
  // Inserted as the raw "params" value, so it may be any JSON value. The rows send objects, an
  // array (inspect_params_not_object), an empty object (strip_missing) and null (review_missing).
  std::string params;  // JSON text
  // Compared whole with EXPECT_EQ, so a single byte of difference fails the case.
  std::string expected;
};

// googletest calls this overload when it prints a parameter, so a failing case is reported by its
// name instead of a byte dump of the struct.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

// Builds a fresh vector each time it is called. ValuesIn copies the rows when the suite is
// instantiated.
std::vector<MethodCase> cases() {
  // The body that url.inspect gives for text it treats as a search: isSearch is true and every
  // other field is null or false. inspect_phrase and inspect_word both expect it.
  // inspect_dotted_word ("example.com") expects the same nulls but isSearch false, so a dot alone
  // makes the text not a search here.
  const std::string search = R"({"class":null,"displayHost":null,"forcedPunycode":false,"isSearch":true,"scheme":null})";
  return {
      // url.inspect
      {"inspect_phrase", "url.inspect", R"({"text":"how to bake bread"})", result(search)},
      {"inspect_word", "url.inspect", R"({"text":"bread"})", result(search)},
      {"inspect_dotted_word", "url.inspect", R"({"text":"example.com"})",
       result(R"({"class":null,"displayHost":null,"forcedPunycode":false,"isSearch":false,"scheme":null})")},
      {"inspect_https", "url.inspect", R"({"text":" HTTPS://WWW.Example.com./a "})",
       result(R"({"class":"web","displayHost":"www.example.com","forcedPunycode":false,"isSearch":false,"scheme":"https"})")},
      {"inspect_file", "url.inspect", R"({"text":"file:///tmp/x.txt"})",
       result(R"({"class":"localfile","displayHost":null,"forcedPunycode":false,"isSearch":false,"scheme":"file"})")},
      {"inspect_about", "url.inspect", R"({"text":"about:blank"})",
       result(R"({"class":"internal","displayHost":null,"forcedPunycode":false,"isSearch":false,"scheme":"about"})")},
      {"inspect_confusable", "url.inspect", R"({"text":"https://xn--80ak6aa92e.com/"})",
       result(R"({"class":"web","displayHost":"xn--80ak6aa92e.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_unicode_host", "url.inspect", R"({"text":"https://m\u00fcnchen.de/"})",
       result("{\"class\":\"web\",\"displayHost\":\"m\xC3\xBCnchen.de\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_escaped_host", "url.inspect", R"({"text":"https://doubleclick%2Enet/x.js"})",
       result(R"({"class":"web","displayHost":"doubleclick.net","forcedPunycode":false,"isSearch":false,"scheme":"https"})")},
      {"inspect_cyrillic_reads_as_ascii", "url.inspect", R"({"text":"https://\u0455\u0430\u0475\u0435.com/"})",
       result(R"({"class":"web","displayHost":"xn--80ak8gtf.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_fraction_slash", "url.inspect", R"({"text":"https://bank.com\u2044login.attacker.net/"})",
       result(R"({"class":"web","displayHost":"bank.xn--comlogin-g03d.attacker.net","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_cyrillic_without_lookalike", "url.inspect", R"({"text":"https://\u0430\u0440\u0440\u043B\u0435.com/"})",
       result("{\"class\":\"web\",\"displayHost\":\"\xD0\xB0\xD1\x80\xD1\x80\xD0\xBB\xD0\xB5.com\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_turkish_word_under_tr", "url.inspect", R"({"text":"https://yaz\u0131l\u0131m.com.tr/"})",
       result("{\"class\":\"web\",\"displayHost\":\"yaz\xC4\xB1l\xC4\xB1m.com.tr\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_danish_word_under_dk", "url.inspect", R"({"text":"https://\u00e6ble.dk/"})",
       result("{\"class\":\"web\",\"displayHost\":\"\xC3\xA6" "ble.dk\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_dotless_i_under_com", "url.inspect", R"({"text":"https://g\u0131thub.com/"})",
       result(R"({"class":"web","displayHost":"xn--gthub-n4a.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_capital_dotted_i", "url.inspect", R"({"text":"https://G\u0130THUB.COM/"})",
       result(R"({"class":"web","displayHost":"xn--github-qyd.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_stroke_on_cyrillic_lookalikes", "url.inspect", R"({"text":"https://\u0441\u0430\u0455\u0335\u04bb\u0430\u0440\u0440.com/"})",
       result(R"({"class":"web","displayHost":"xn--2ta51cb8dab5lz7a.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_arabic_vowel_sign_on_latin", "url.inspect", R"({"text":"https://net\u064bflix.com/"})",
       result(R"({"class":"web","displayHost":"xn--netflix-cyj.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_yoruba_tones", "url.inspect", R"({"text":"https://\u1eb9\u0301k\u1ecd\u0301.ng/"})",
       result("{\"class\":\"web\",\"displayHost\":\"\xE1\xBA\xB9\xCC\x81k\xE1\xBB\x8D\xCC\x81.ng\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_small_capitals", "url.inspect", R"({"text":"https://\u1d18\u1d00\u028f\u1d18\u1d00\u029f.com/"})",
       result(R"({"class":"web","displayHost":"xn--cpa6a307mba1jc.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_canadian_syllabics", "url.inspect", R"({"text":"https://\u1455\u15e9\u1515\u157c.com/"})",
       result(R"({"class":"web","displayHost":"xn--cfe89a4joo.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_bullet_as_dot", "url.inspect", R"({"text":"https://bank\u2022com.attacker.net/"})",
       result(R"({"class":"web","displayHost":"xn--bankcom-d56c.attacker.net","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_long_vowel_mark_as_hyphen", "url.inspect", R"({"text":"https://bank\u30fccom.com/"})",
       result(R"({"class":"web","displayHost":"xn--bankcom-fc5f.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_framed_letters", "url.inspect", R"({"text":"https://\ud83c\udd70\ud83c\udd7f\ud83c\udd7fle.com/"})",
       result(R"({"class":"web","displayHost":"xn--le-it52azba.com","forcedPunycode":true,"isSearch":false,"scheme":"https"})")},
      {"inspect_long_vowel_mark_in_katakana", "url.inspect", R"({"text":"https://\u30e9\u30fc\u30e1\u30f3.jp/"})",
       result("{\"class\":\"web\",\"displayHost\":\"\xE3\x83\xA9\xE3\x83\xBC\xE3\x83\xA1\xE3\x83\xB3.jp\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_catalan_middle_dot", "url.inspect", R"({"text":"https://col\u00b7lecci\u00f3.cat/"})",
       result("{\"class\":\"web\",\"displayHost\":\"col\xC2\xB7lecci\xC3\xB3.cat\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_emoji", "url.inspect", R"({"text":"https://\ud83d\ude00.com/"})",
       result("{\"class\":\"web\",\"displayHost\":\"\xF0\x9F\x98\x80.com\",\"forcedPunycode\":false,\"isSearch\":false,\"scheme\":\"https\"}")},
      {"inspect_vesk", "url.inspect", R"({"text":"sorvane://open"})",
       result(R"({"class":"vesk","displayHost":"open","forcedPunycode":false,"isSearch":false,"scheme":"sorvane"})")},
      {"inspect_missing", "url.inspect", R"({"url":"x"})", missing_line("u", "text")},
      {"inspect_number", "url.inspect", R"({"text":7})", missing_line("u", "text")},
      {"inspect_params_not_object", "url.inspect", R"(["text"])", missing_line("u", "text")},

      // url.strip
      {"strip_tracking", "url.strip", R"({"url":"https://shop.example/i?utm_source=n&page=2&fbclid=x#top"})",
       result(R"({"removed":["utm_source","fbclid"],"url":"https://shop.example/i?page=2#top"})")},
      {"strip_reencodes_kept", "url.strip", R"({"url":"https://e.example/?q=a%20b&&flag&gclid=1"})",
       result(R"({"removed":["gclid"],"url":"https://e.example/?q=a+b&flag="})")},
      {"strip_nothing_keeps_text", "url.strip", R"({"url":"  HTTPS://Example.COM:443/?page=1  "})",
       result(R"({"removed":[],"url":"  HTTPS://Example.COM:443/?page=1  "})")},
      {"strip_keeps_bytes_of_kept", "url.strip", R"({"url":"https://example.com/p?q=%FF%FE&utm_source=1"})",
       result(R"({"removed":["utm_source"],"url":"https://example.com/p?q=%FF%FE"})")},
      {"strip_keep_list", "url.strip", R"({"url":"https://idp.example/cb?state=1&code=2&utm_campaign=3"})",
       result(R"({"removed":["utm_campaign"],"url":"https://idp.example/cb?state=1&code=2"})")},
      {"strip_ftp", "url.strip", R"({"url":"ftp://e.example/?utm_source=1"})",
       result(R"({"removed":[],"url":"ftp://e.example/?utm_source=1"})")},
      {"strip_no_address", "url.strip", R"({"url":"not an address"})",
       invalid_url("The address could not be understood.", R"({"parse_error":"relative URL without a base"})")},
      {"strip_empty", "url.strip", R"({"url":" \t "})", invalid_url("The address is empty.")},
      {"strip_control", "url.strip", R"({"url":"https://e.example/a\tb"})",
       invalid_url("The address contains control characters.")},
      {"strip_missing", "url.strip", "{}", missing_line("u", "url")},

      // url.isThirdParty
      {"third_party_subdomains", "url.isThirdParty", R"({"top_level_host":"a.example.com","resource_host":"cdn.example.com"})",
       result(R"({"third_party":false})")},
      {"third_party_other_domain", "url.isThirdParty", R"({"top_level_host":"example.com","resource_host":"tracker.example"})",
       result(R"({"third_party":true})")},
      {"third_party_localhost_case", "url.isThirdParty", R"({"top_level_host":"localhost","resource_host":"LOCALHOST"})",
       result(R"({"third_party":false})")},
      {"third_party_domain_case", "url.isThirdParty", R"({"top_level_host":"Example.COM","resource_host":"example.com"})",
       result(R"({"third_party":false})")},
      {"third_party_capital_subdomain", "url.isThirdParty", R"({"top_level_host":"EXAMPLE.COM","resource_host":"cdn.example.com"})",
       result(R"({"third_party":false})")},
      {"third_party_capital_other_domain", "url.isThirdParty", R"({"top_level_host":"EXAMPLE.COM","resource_host":"example.org"})",
       result(R"({"third_party":true})")},
      // A text that is no host is third-party even to the site it ends in.
      {"third_party_path_in_host", "url.isThirdParty", R"({"top_level_host":"bank.com","resource_host":"evil.com/x.bank.com"})",
       result(R"({"third_party":true})")},
      {"third_party_query_in_host", "url.isThirdParty", R"({"top_level_host":"evil.com?x.bank.com","resource_host":"bank.com"})",
       result(R"({"third_party":true})")},
      {"third_party_user_in_host", "url.isThirdParty", R"({"top_level_host":"bank.com","resource_host":"user@x.bank.com"})",
       result(R"({"third_party":true})")},
      {"third_party_backslash_in_host", "url.isThirdParty", R"({"top_level_host":"bank.com","resource_host":"evil.com\\x.bank.com"})",
       result(R"({"third_party":true})")},
      {"third_party_port_in_host", "url.isThirdParty", R"({"top_level_host":"bank.com:443","resource_host":"bank.com:443"})",
       result(R"({"third_party":true})")},
      {"third_party_blank_in_host", "url.isThirdParty", R"({"top_level_host":"bank.com","resource_host":"evil.com x.bank.com"})",
       result(R"({"third_party":true})")},
      // Hosts read as blocking.classify reads them.
      {"third_party_trailing_dot", "url.isThirdParty", R"({"top_level_host":"example.com.","resource_host":"example.com"})",
       result(R"({"third_party":false})")},
      {"third_party_unicode_and_ascii_form", "url.isThirdParty", R"({"top_level_host":"bücher.de","resource_host":"xn--bcher-kva.de"})",
       result(R"({"third_party":false})")},
      {"third_party_empty_label", "url.isThirdParty", R"({"top_level_host":"a..com","resource_host":"x..com"})",
       result(R"({"third_party":true})")},
      {"third_party_ip_address_spellings", "url.isThirdParty", R"({"top_level_host":"127.1","resource_host":"0x7f.0.0.1"})",
       result(R"({"third_party":false})")},
      // An IPv4-mapped address is the IPv4 address it stands for; other
      // IPv6 addresses that hold one are addresses of their own.
      {"third_party_mapped_address_is_its_ipv4_address", "url.isThirdParty", R"({"top_level_host":"[::ffff:141.98.82.232]","resource_host":"141.98.82.232"})",
       result(R"({"third_party":false})")},
      {"third_party_mapped_address_spellings", "url.isThirdParty", R"({"top_level_host":"[::ffff:8d62:52e8]","resource_host":"[0:0:0:0:0:FFFF:141.98.82.232]"})",
       result(R"({"third_party":false})")},
      {"third_party_translated_address_is_its_own", "url.isThirdParty", R"({"top_level_host":"[::ffff:0:141.98.82.232]","resource_host":"141.98.82.232"})",
       result(R"({"third_party":true})")},
      {"third_party_nat64_address_is_its_own", "url.isThirdParty", R"({"top_level_host":"141.98.82.232","resource_host":"[64:ff9b::141.98.82.232]"})",
       result(R"({"third_party":true})")},
      {"third_party_ipv6_loopback_is_not_mapped", "url.isThirdParty", R"({"top_level_host":"[::1]","resource_host":"[::ffff:127.0.0.1]"})",
       result(R"({"third_party":true})")},
      {"third_party_missing_first", "url.isThirdParty", R"({"resource_host":"x"})", missing_line("u", "top_level_host")},
      {"third_party_missing_second", "url.isThirdParty", R"({"top_level_host":"x","resource_host":null})", missing_line("u", "resource_host")},

      // vesk.review
      {"review_signed", "vesk.review", R"({"url":"quorlane://open?a=1&exp=1700000000&sig=zz"})",
       result(R"({"action":"open","expiry":"1700000000","origin":null,"parameters":[{"key":"a","value":"1"},{"key":"exp","value":"1700000000"},{"key":"sig","value":"zz"}],"scheme":"quorlane","signatureValid":false,"token":"quorlane://open?a=1&exp=1700000000&sig=zz","warnings":["This quorlane:// link asks Tessary to take an action. Review it before confirming.","This link's signature is not verified; its origin cannot be confirmed."]})")},
      {"review_path_action_unsigned", "vesk.review", R"({"url":"PINDARA:///approve/item"})",
       result(R"({"action":"approve","expiry":null,"origin":null,"parameters":[],"scheme":"pindara","signatureValid":false,"token":"PINDARA:///approve/item","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_opaque", "vesk.review", R"({"url":"lumbrel:thing?Sig=1"})",
       result(R"({"action":"thing","expiry":null,"origin":null,"parameters":[{"key":"Sig","value":"1"}],"scheme":"lumbrel","signatureValid":false,"token":"lumbrel:thing?Sig=1","warnings":["This lumbrel:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_opaque_names_its_action", "vesk.review", R"({"url":"pindara:delete-profile?id=1"})",
       result(R"({"action":"delete-profile","expiry":null,"origin":null,"parameters":[{"key":"id","value":"1"}],"scheme":"pindara","signatureValid":false,"token":"pindara:delete-profile?id=1","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      // The action is shown percent-decoded, whichever form names it.
      {"review_escaped_host_action", "vesk.review", R"({"url":"pindara://%64elete/x"})",
       result(R"({"action":"delete","expiry":null,"origin":null,"parameters":[],"scheme":"pindara","signatureValid":false,"token":"pindara://%64elete/x","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_escaped_opaque_action", "vesk.review", R"({"url":"pindara:%64elete-profile?id=1"})",
       result(R"({"action":"delete-profile","expiry":null,"origin":null,"parameters":[{"key":"id","value":"1"}],"scheme":"pindara","signatureValid":false,"token":"pindara:%64elete-profile?id=1","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_escaped_path_action_not_utf8", "vesk.review", R"({"url":"sorvane:///%FFwipe+all/x"})",
       result(R"({"action":")" "\xEF\xBF\xBD" R"(wipe+all","expiry":null,"origin":null,"parameters":[],"scheme":"sorvane","signatureValid":false,"token":"sorvane:///%FFwipe+all/x","warnings":["This sorvane:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      // Characters that would not show as themselves stay as written.
      {"review_hidden_characters_stay_escaped", "vesk.review", R"({"url":"pindara://%E2%80%AEeteled/?to=%E2%80%AEmoc.knab&exp=1%0A2"})",
       result(R"({"action":"%E2%80%AEeteled","expiry":"1%0A2","origin":null,"parameters":[{"key":"to","value":"%E2%80%AEmoc.knab"},{"key":"exp","value":"1%0A2"}],"scheme":"pindara","signatureValid":false,"token":"pindara://%E2%80%AEeteled/?to=%E2%80%AEmoc.knab&exp=1%0A2","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_printable_text_decoded", "vesk.review", R"({"url":"pindara://%64elete/?item=caf%C3%A9"})",
       result(R"({"action":"delete","expiry":null,"origin":null,"parameters":[{"key":"item","value":"café"}],"scheme":"pindara","signatureValid":false,"token":"pindara://%64elete/?item=caf%C3%A9","warnings":["This pindara:// link asks Tessary to take an action. Review it before confirming.","This link is not signed; its origin cannot be verified."]})")},
      {"review_https", "vesk.review", R"({"url":"https://example.com/?sig=1"})",
       link_rejected("This is not a Quorlane-family link.")},
      {"review_no_address", "vesk.review", R"({"url":"open please"})",
       invalid_url("The address could not be understood.", R"({"parse_error":"relative URL without a base"})")},
      {"review_no_break_space", "vesk.review", R"({"url":"\u00a0sorvane://open"})",
       link_rejected("The link could not be parsed.")},
      {"review_missing", "vesk.review", "null", missing_line("u", "url")},
  };
}

// The fixture holds no state of its own. Each test reads its row with GetParam, and every row runs
// the single test AnswerLine.
class UrlMethods : public testing::TestWithParam<MethodCase> {};

TEST_P(UrlMethods, AnswerLine) {
  // Bound by reference to the parameter that googletest stores for this test, which stays alive
  // for the whole test body.
  const MethodCase& c = GetParam();
  // Created inside the test body, so each case gets a session of its own and no two cases share
  // one.
  CoreSession core;
  // The request is assembled by concatenation. For url.isThirdParty with params
  // {"resource_host":"x"}, it reads
  // {"id":"u","method":"url.isThirdParty","params":{"resource_host":"x"}}. For review_missing, the
  // params part becomes "params":null. The id "u" here is the one that result, the error helpers
  // and missing_line are given.
  EXPECT_EQ(core.call(R"({"id":"u","method":")" + c.method + R"(","params":)" + c.params + "}"), c.expected);
}

// Each row becomes one test named Lines/UrlMethods.AnswerLine/<name>, for example
// Lines/UrlMethods.AnswerLine/strip_tracking. The lambda copies the row's name into a std::string
// because googletest expects the name generator to return a std::string.
INSTANTIATE_TEST_SUITE_P(Lines, UrlMethods, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<MethodCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tessary::protocol
