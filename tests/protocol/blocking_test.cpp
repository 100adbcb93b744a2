// Content blocking seen from the outside: blocking.classify against the
// built-in starter list, and the engine counters of core.health.
#include <gtest/gtest.h>

#include <string>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Builds the exact success line for request id "b": the four fields in the order blocked,
// exception, important, matched_rule, with no white space. rule_json is pasted in unchanged, so
// callers pass either a quoted JSON string or null.
std::string verdict(bool blocked, bool exception, bool important, const std::string& rule_json) {
  // Gives the JSON literals as text, not C++ bool formatting.
  auto b = [](bool v) { return v ? "true" : "false"; };
  // important is false in every case below, so this table never sees it set.
  return std::string(R"({"id":"b","result":{"blocked":)") + b(blocked) + R"(,"exception":)" +
         b(exception) + R"(,"important":)" + b(important) + R"(,"matched_rule":)" + rule_json + "}}";
}

// One row of the classify table; name only labels failures through SCOPED_TRACE.
struct ClassifyCase {
  const char* name;
  // Spliced in raw after "params":, so it may be any JSON value, including an array or members of
  // the wrong type that the core must refuse.
  std::string params;  // JSON text
  // The whole answer line, success or error, compared character for character.
  std::string expected;
};

// Each case sends one classify request and compares the whole answer. Together they show that a
// document request is never blocked yet still names the rule it matched, and that "mainFrame"
// counts as a document while "Document" counts as another type. A $third-party rule is neither
// applied nor reported on its own site. An exception reports exception true along with the
// blocking rule it overrode, and it does not hold for an xhr request. A request with no
// request_type is still blocked by a path rule.
TEST(BlockingClassify, AnswerLines) {
  // Expected answer for an address that does not parse: a warning that is not retryable.
  // Diagnostics keep the scheme and host of a parsed address and replace the rest by its length,
  // counting the leading slash, so "/x.js" shows as "[5 chars]". The address in this line has no
  // scheme and no user information and appears in full.
  const std::string invalid_url =
      R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
      R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
      R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"tracker.example/x.js"}}})";
  // Expected answer when url is missing, is not a string or params is no object: a critical
  // protocol violation with empty diagnostics. Every expected error carries "*" as its correlation
  // id, which is the form core.call hands back, since lines are compared whole.
  const std::string missing_url =
      R"({"id":"b","error":{"code":"ProtocolViolation","message":"Missing string parameter `url`.",)"
      R"("severity":"critical","retryable":false,"recommended_action":"Restart Tessary. If this repeats, report it with the correlation id.",)"
      R"("correlation_id":"*","diagnostics":{}}})";
  // Beyond the verdicts, the cases fix how parameters are read. url comes first, then first_party,
  // then request_type, so with several bad fields the error names the earliest. Null reads as
  // absent, while a number, array or object is refused, as is a false first party. Hosts compare
  // without letter case, after percent decoding and with a final dot dropped. A rule host matches
  // only as a run of whole labels ending the host. Tabs and line breaks vanish anywhere in an
  // address. Ports, dot segments and backslashes are resolved before any rule sees the path. User
  // information is dropped from diagnostics even when its password holds a slash.
  const ClassifyCase cases[] = {
      {"listed_tracker_script",
       R"({"url":"https://www.google-analytics.com/analytics.js","first_party":"https://news.example.org/a","request_type":"script"})",
       verdict(true, false, false, R"("||google-analytics.com^")")},
      {"document_is_never_blocked",
       R"({"url":"https://www.google-analytics.com/","first_party":"https://news.example.org/a","request_type":"document"})",
       verdict(false, false, false, R"("||google-analytics.com^")")},
      {"main_frame_spelling",
       R"({"url":"https://doubleclick.net/","request_type":"mainFrame"})",
       verdict(false, false, false, R"("||doubleclick.net^")")},
      {"type_with_capital_is_other",
       R"({"url":"https://doubleclick.net/","request_type":"Document"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"host_and_path_rule",
       R"({"url":"https://www.facebook.com/tr?id=1&ev=PageView","first_party":"https://shop.example/","request_type":"image"})",
       verdict(true, false, false, R"("||facebook.com/tr^")")},
      {"third_party_rule_on_its_own_site",
       R"({"url":"https://ib.adnxs.com/ut/v3","first_party":"https://www.adnxs.com/","request_type":"xhr"})",
       verdict(false, false, false, "null")},
      {"third_party_rule_elsewhere",
       R"({"url":"https://ib.adnxs.com/ut/v3","first_party":"https://news.example.org/","request_type":"fetch"})",
       verdict(true, false, false, R"("||adnxs.com^$third-party")")},
      {"exception_for_its_site",
       R"({"url":"https://imasdk.googleapis.com/js/sdkloader/ima3.js","first_party":"https://www.cbsnews.com/live/","request_type":"script"})",
       verdict(false, true, false, R"("||imasdk.googleapis.com^")")},
      {"exception_needs_its_type",
       R"({"url":"https://imasdk.googleapis.com/js/sdkloader/ima3.js","first_party":"https://www.cbsnews.com/live/","request_type":"xhr"})",
       verdict(true, false, false, R"("||imasdk.googleapis.com^")")},
      {"miner_path_fragment",
       R"({"url":"https://static.example.net/js/coinhive.min.js","first_party":"https://games.example/"})",
       verdict(true, false, false, R"("/coinhive.min.js")")},
      {"no_rule",
       R"({"url":"https://cdn.example.org/app.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(false, false, false, "null")},
      {"number_type_and_null_first_party",
       R"({"url":"https://mc.yandex.ru/watch/1","first_party":null,"request_type":5})",
       invalid_line("b", "request_type")},
      // Null is absent: no page, and the type other.
      {"null_type_and_null_first_party",
       R"({"url":"https://mc.yandex.ru/watch/1","first_party":null,"request_type":null})",
       verdict(true, false, false, R"("||mc.yandex.ru^")")},
      // A page or type that is not a text is refused: read as absent, it
      // would slip past every rule limited to some pages or types.
      {"first_party_not_text",
       R"({"url":"https://mc.yandex.ru/watch/1","first_party":5,"request_type":"script"})",
       invalid_line("b", "first_party")},
      {"first_party_in_an_array",
       R"({"url":"https://mc.yandex.ru/watch/1","first_party":["https://news.example.org/"]})",
       invalid_line("b", "first_party")},
      {"type_in_an_array",
       R"({"url":"https://mc.yandex.ru/watch/1","request_type":["script"]})",
       invalid_line("b", "request_type")},
      {"type_object", R"({"url":"https://mc.yandex.ru/watch/1","request_type":{"script":null}})",
       invalid_line("b", "request_type")},
      {"first_party_read_before_type",
       R"({"url":"https://mc.yandex.ru/watch/1","request_type":false,"first_party":false})",
       invalid_line("b", "first_party")},
      {"url_read_first", R"({"request_type":false,"first_party":false})", missing_url},
      {"params_not_object", R"(["https://doubleclick.net/"])", missing_url},
      {"url_not_text", R"({"url":5})", missing_url},
      {"url_without_scheme", R"({"url":"tracker.example/x.js","request_type":"script"})", invalid_url},
      // Host names ignore letter case, in the request and in the first party.
      {"host_in_capitals",
       R"({"url":"https://DoubleClick.NET/x","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"first_party_in_capitals",
       R"({"url":"https://ib.adnxs.com/ut/v3","first_party":"https://WWW.AdNxs.COM/","request_type":"xhr"})",
       verdict(false, false, false, "null")},
      // Percent escapes in hosts count decoded; a host refused once decoded
      // is no address.
      {"escaped_dot_in_host",
       R"({"url":"https://doubleclick%2Enet/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"escaped_letter_in_host",
       R"({"url":"https://%64oubleclick.net/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"escaped_host_in_capitals",
       R"({"url":"https://ADS.%44OUBLECLICK%2ENET/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"escaped_first_party_is_its_own_site",
       R"({"url":"https://static.criteo.com/js/ld.js","first_party":"https://www.criteo%2Ecom/","request_type":"script"})",
       verdict(false, false, false, "null")},
      {"escaped_host_refused_once_decoded",
       R"({"url":"https://doubleclick%2Fnet/x.js","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"https://doubleclick%2Fnet/[5 chars]"}}})"},
      // The rule's host counts wherever it ends a run of whole labels.
      {"rule_host_after_a_lookalike_label",
       R"({"url":"https://loaddoubleclick.net.doubleclick.net/x","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"rule_host_leading_another_site",
       R"({"url":"https://doubleclick.net.notdoubleclick.net/x","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(false, false, false, "null")},
      {"rule_host_inside_a_label",
       R"({"url":"https://notdoubleclick.net/x","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(false, false, false, "null")},
      // Tabs and line breaks count as not there, in the request address
      // and in its page's.
      {"tab_between_slashes",
       R"({"url":"http:/\t/doubleclick.net/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"line_feed_after_the_scheme",
       R"({"url":"http:\n//doubleclick.net/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"carriage_return_before_the_host",
       R"({"url":"https://\r/doubleclick.net/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"tab_inside_the_scheme",
       R"({"url":"ht\ttp://doubleclick.net/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||doubleclick.net^")")},
      {"tab_in_the_first_party_keeps_its_exception",
       R"({"url":"https://imasdk.googleapis.com/js/sdkloader/ima3.js","first_party":"https:/\t/www.cbsnews.com/","request_type":"script"})",
       verdict(false, true, false, R"("||imasdk.googleapis.com^")")},
      {"tab_in_the_first_party_keeps_it_first_party",
       R"({"url":"https://ib.adnxs.com/ut/v3","first_party":"https:/\t/www.adnxs.com/","request_type":"xhr"})",
       verdict(false, false, false, "null")},
      // A first party's final "." names the same site.
      {"first_party_with_a_final_dot_keeps_its_exception",
       R"({"url":"https://imasdk.googleapis.com/js/sdkloader/ima3.js","first_party":"https://www.cbsnews.com./","request_type":"script"})",
       verdict(false, true, false, R"("||imasdk.googleapis.com^")")},
      // So does a request host's: the rules that name it still apply.
      {"request_host_with_a_final_dot_is_blocked",
       R"({"url":"https://www.google.com./pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      // A path is read as the URL Standard writes it: a default or empty
      // port, dot segments and backslashes hide it from no rule, and a path
      // that a ".." takes out of a rule's reach is not blocked.
      {"default_port_is_blocked",
       R"({"url":"https://www.google.com:443/pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"empty_port_is_blocked",
       R"({"url":"https://www.google.com:/pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"double_dot_segment_is_blocked",
       R"({"url":"https://www.google.com/x/../pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"single_dot_segment_is_blocked",
       R"({"url":"https://www.google.com/./pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"escaped_dot_segment_is_blocked",
       R"({"url":"https://www.google.com/%2e%2e/pagead/x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"backslashes_are_blocked",
       R"({"url":"https://www.google.com\\pagead\\x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(true, false, false, R"("||google.com/pagead/")")},
      {"path_taken_out_of_the_rule_is_not_blocked",
       R"({"url":"https://www.google.com/pagead/../x.js","first_party":"https://news.example.org/","request_type":"script"})",
       verdict(false, false, false, "null")},
      // IP addresses are read in every spelling; a host that should be one
      // and is none is no address.
      {"ipv4_address_in_another_spelling",
       R"({"url":"http://0x7f.1/coinhive.min.js","first_party":"http://2130706433/","request_type":"script"})",
       verdict(true, false, false, R"("/coinhive.min.js")")},
      // An IPv4-mapped address is read as the IPv4 address it stands for,
      // in every spelling and with what follows it read as for any host.
      // The starter list names no address: its path rules show the
      // address read whole.
      {"ipv4_mapped_address_in_each_spelling",
       R"({"url":"http://[::ffff:8d62:52e8]/coinhive.min.js","first_party":"http://[0:0:0:0:0:FFFF:141.98.82.232]/","request_type":"script"})",
       verdict(true, false, false, R"("/coinhive.min.js")")},
      {"ipv4_mapped_address_with_port_and_dot_segment",
       R"({"url":"http://[::FFFF:141.98.82.232]:8080/x/../coinhive.min.js","request_type":"script"})",
       verdict(true, false, false, R"("/coinhive.min.js")")},
      {"ipv4_mapped_address_that_is_no_address",
       R"({"url":"http://[::ffff:141.98.82.256]/x.js","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"http://[::ffff:141.98.82.256]/[5 chars]"}}})"},
      {"number_host_that_is_no_ipv4_address",
       R"({"url":"http://1.2.3.4.5/x.js","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"http://1.2.3.4.5/[5 chars]"}}})"},
      {"bracketed_host_that_is_no_ipv6_address",
       R"({"url":"http://[doubleclick.net]/x.js","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"http://[doubleclick.net]/[5 chars]"}}})"},
      // User information never reaches the diagnostics.
      {"unparsed_url_with_user_information", R"({"url":"1alice:S3CRET@tracker.example","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"tracker.example"}}})"},
      {"unparsed_url_with_slash_in_password", R"({"url":"https://%ff:S3/CRET@tracker.example/x","request_type":"script"})",
       R"({"id":"b","error":{"code":"InvalidUrl","message":"The request address could not be understood.",)"
       R"("severity":"warning","retryable":false,"recommended_action":"Check the address and try again.",)"
       R"("correlation_id":"*","diagnostics":{"parse_error":"hostname parsing failed","request":"https://tracker.example/[2 chars]"}}})"},
  };
  // One core process answers every case in turn, so all cases share its loaded starter list and
  // reuse the request id "b" that the expected lines carry.
  CoreSession core;
  // Runs in table order; a case that failed does not stop the later ones, as EXPECT_EQ only
  // records the mismatch.
  for (const ClassifyCase& c : cases) {
    // Names the failing case, which the loop gives no other label.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core.call(R"({"id":"b","method":"blocking.classify","params":)" + c.params + "}"), c.expected);
  }
}

// core.health reports the rule engine's counts for a fresh core: one list loaded, 276 network
// rules from the built-in starter list, and no allow or user rules.
TEST(CoreHealth, ReportsTheStarterListCounters) {
  // Keys appear in alphabetical order at each level, engine before ok, and the line is compared
  // whole, so any change in the starter list's rule count shows here.
  const std::string expected =
      R"({"id":"h","result":{"engine":{"allow_rules":0,"lists_loaded":1,"network_rules":276,"user_rules":0},"ok":true}})";
  // A single core answers all four requests, so repeated health calls leave the counters
  // unchanged.
  CoreSession core;
  // No params, null, an object with an unknown key and an array all give the identical answer, so
  // health ignores its parameters whatever their type; each string is pasted right after the
  // method member.
  for (const std::string params : {"", R"(,"params":null)", R"(,"params":{"x":1})", R"(,"params":[1,2])"}) {
    // Shows which params spelling failed.
    SCOPED_TRACE(params);
    // The first case sends no params member at all, and the core still answers.
    EXPECT_EQ(core.call(R"({"id":"h","method":"core.health")" + params + "}"), expected);
  }
}

}  // namespace
}  // namespace tessary::protocol
