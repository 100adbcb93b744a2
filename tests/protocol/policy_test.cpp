// The policy, DNS and proxy methods seen from the outside:
// profile.pipelinePolicy, dns.setOpenModes, dns.effectiveMode and
// proxy.effectiveChromium, whole request line in, whole response line out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Builds the expected success line for id "p", which every request in this file uses.
std::string result(const std::string& body) { return R"({"id":"p","result":)" + body + "}"; }
// params is spliced raw, so null, arrays and malformed objects reach the core unchanged.
std::string request(const std::string& method, const std::string& params) {
  return R"({"id":"p","method":")" + method + R"(","params":)" + params + "}";
}

// The same critical ProtocolViolation answers every failed call, whether modes is missing, null,
// not an array or holds one bad element, so the answer does not tell these cases apart.
const std::string kModesError = error_line("p", 
    "ProtocolViolation", "dns.setOpenModes needs a `modes` array", "critical",
    "Restart Tessary. If this repeats, report it with the correlation id.");
// InvalidUrl warnings here differ only in message and diagnostics, such as the reported host.
std::string invalid_url(const std::string& message, const std::string& diagnostics) {
  return error_line("p", "InvalidUrl", message, "warning", "Check the address and try again.",
                    diagnostics);
}

// name labels the case in failure output; request and expected are whole lines.
struct LineCase {
  const char* name;
  std::string request;
  std::string expected;
};

// Calls every case on one running core, in order.
void expect_lines(CoreSession& core, const std::vector<LineCase>& cases) {
  // Cases run in order on one core, so state that one case sets, such as the DNS modes, is seen by
  // the next.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares the whole response line, so member order matters as much as values.
    EXPECT_EQ(core.call(c.request), c.expected);
  }
}

// Missing, null, custom and work types share the standard preset, and hardened and disposable
// share the hardened one. research keeps session-only cookies without strict HTTPS.
TEST(PolicyMethods, PipelinePolicyAnswersThePresetOfTheType) {
  // Third-party cookies are blocked and HTTPS is upgraded when possible.
  const std::string standard = result(
      R"({"block_trackers":true,"cookie_mode":"block_third_party","cookie_site_exceptions":[],)"
      R"("https_mode":"upgrade_when_possible","strip_tracking_params":true})");
  // This differs from standard only in cookie_mode session_only and https_mode strict.
  const std::string hardened = result(
      R"({"block_trackers":true,"cookie_mode":"session_only","cookie_site_exceptions":[],)"
      R"("https_mode":"strict","strip_tracking_params":true})");
  // Takes hardened's cookie mode and standard's HTTPS mode.
  const std::string research = result(
      R"({"block_trackers":true,"cookie_mode":"session_only","cookie_site_exceptions":[],)"
      R"("https_mode":"upgrade_when_possible","strip_tracking_params":true})");
  const std::string method = "profile.pipelinePolicy";
  CoreSession core;
  // A type may be a text or an object with one member whose value is null. An unknown, wrongly
  // cased, numeric or two-member type is refused. Params that are not an object count as no type,
  // so ["hardened"] still gets standard.
  expect_lines(
      core,
      {
          {"no_params", R"({"id":"p","method":"profile.pipelinePolicy"})", standard},
          {"custom", request(method, R"({"profile_type":"custom"})"), standard},
          {"work_object", request(method, R"({"profile_type":{"work":null}})"), standard},
          {"null", request(method, R"({"profile_type":null})"), standard},
          // A type that cannot be read is refused, not answered as standard.
          {"unknown_text", request(method, R"({"profile_type":"paranoid"})"), invalid_line("p", "profile_type")},
          {"capitalised", request(method, R"({"profile_type":"Hardened"})"), invalid_line("p", "profile_type")},
          {"bogus", request(method, R"({"profile_type":"bogus"})"), invalid_line("p", "profile_type")},
          {"number", request(method, R"({"profile_type":7})"), invalid_line("p", "profile_type")},
          {"two_types", request(method, R"({"profile_type":{"hardened":null,"work":null}})"), invalid_line("p", "profile_type")},
          {"params_array", request(method, R"(["hardened"])"), standard},
          {"hardened", request(method, R"({"profile_type":"hardened"})"), hardened},
          {"hardened_object", request(method, R"({"profile_type":{"hardened":null}})"), hardened},
          {"disposable", request(method, R"({"profile_type":"disposable"})"), hardened},
          {"research", request(method, R"({"profile_type":"research"})"), research},
      });
}

// dns.setOpenModes answers the mode that now applies, and dns.effectiveMode returns that mode
// until another call succeeds.
TEST(PolicyMethods, DnsModesTrackTheLastSuccessfulList) {
  const std::string set = "dns.setOpenModes";
  const std::string get = "dns.effectiveMode";
  // system applies before any list is set and after an empty one.
  const std::string system = result(R"({"mode":"system"})");
  // doh_strict keeps its resolver in the answer.
  const std::string strict_r = result(R"({"mode":"doh_strict","resolver_url":"https://r.example/q"})");
  CoreSession core;
  // In these cases, doh_strict outranks vesk_dns and system, and vesk_dns outranks doh_attempt.
  // Among equal modes the first wins, and an element may be a [mode, resolver] array. doh_attempt
  // needs a resolver_url member, though an empty text passes. A vesk_dns answer carries no
  // resolver even when one is given.
  expect_lines(
      core,
      {
          {"after_start", request(get, "null"), system},
          {"empty_list", request(set, R"({"modes":[]})"), system},
          {"after_empty", request(get, R"({"ignored":1})"), system},
          {"strictest_wins",
           request(set, R"({"modes":[{"mode":"system"},{"mode":"doh_strict","resolver_url":"https://r.example/q"},{"mode":"vesk_dns"}]})"),
           strict_r},
          {"read_back", request(get, "{}"), strict_r},
          // Failed calls leave the list in force.
          {"doh_without_resolver", request(set, R"({"modes":[{"mode":"doh_attempt"}]})"), kModesError},
          {"modes_null", request(set, R"({"modes":null})"), kModesError},
          {"no_modes", request(set, "{}"), kModesError},
          {"params_not_object", request(set, R"([[{"mode":"system"}]])"), kModesError},
          {"modes_object", request(set, R"({"modes":{"mode":"system"}})"), kModesError},
          {"one_bad_element", request(set, R"({"modes":[{"mode":"vesk_dns"},{"mode":"System"}]})"), kModesError},
          {"still_strict", request(get, "null"), strict_r},
          {"first_of_equal_resolvers",
           request(set, R"({"modes":[["doh_attempt","A"],{"resolver_url":"B","mode":"doh_attempt"}]})"),
           result(R"({"mode":"doh_attempt","resolver_url":"A"})")},
          {"vesk_over_doh_attempt",
           request(set, R"({"modes":[{"mode":"doh_attempt","resolver_url":""},{"mode":"vesk_dns","resolver_url":"x"}]})"),
           result(R"({"mode":"vesk_dns"})")},
          {"vesk_read_back", request(get, "null"), result(R"({"mode":"vesk_dns"})")},
      });
}

// When a container's settings are given, they replace the profile's as a whole, bypass list
// included. A result of null means no proxy rules.
TEST(PolicyMethods, ProxyRulesFollowTheSettingsThatApply) {
  const std::string method = "proxy.effectiveChromium";
  const std::string http = R"({"config":{"kind":"http","host":"proxy.lan","port":8080}})";
  // This is the answer when no settings are given, params are not an object, both settings are
  // null, or the settings that apply have kind none.
  const std::string null_result = result("null");
  CoreSession core;
  expect_lines(
      core,
      {
          {"no_params", R"({"id":"p","method":"proxy.effectiveChromium"})", null_result},
          {"params_not_object", request(method, "[1]"), null_result},
          // Settings that cannot be read are refused; null is none given.
          {"unreadable_container", request(method, R"({"container_proxy":{"config":{"kind":"ftp"}}})"),
           invalid_line("p", "container_proxy")},
          {"null_settings", request(method, R"({"profile_proxy":null,"container_proxy":null})"), null_result},
          {"profile_http",
           request(method, R"({"profile_proxy":)" + http + "}"),
           result(R"({"proxy_bypass_rules":"","proxy_rules":"http://proxy.lan:8080"})")},
          {"container_none_wins",
           request(method, R"({"profile_proxy":)" + http + R"(,"container_proxy":{"config":{"kind":"none"},"bypass":[{"host":"a..b"}]}})"),
           null_result},
          {"unreadable_container_refused_over_profile",
           request(method, R"({"profile_proxy":)" + http + R"(,"container_proxy":{"config":{"kind":"http","host":"c","port":70000}}})"),
           invalid_line("p", "container_proxy")},
          {"whole_numbers_however_written",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"proxy.lan","port":8.08e3},"bypass":[{"cidr":["10.0.0.0",8.0]}]}})"),
           result(R"({"proxy_bypass_rules":"10.0.0.0/8","proxy_rules":"http://proxy.lan:8080"})")},
          {"port_with_a_fraction",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"proxy.lan","port":8080.5}}})"),
           invalid_line("p", "profile_proxy")},
          {"null_container_is_none_given",
           request(method, R"({"profile_proxy":)" + http + R"(,"container_proxy":null})"),
           result(R"({"proxy_bypass_rules":"","proxy_rules":"http://proxy.lan:8080"})")},
          {"container_wins_whole",
           request(method, R"({"profile_proxy":{"config":["http","p",1],"bypass":["local_network"]},"container_proxy":[["https","c.example",443],[{"suffix":"corp.example"},{"ip":"::1"},{"cidr":["10.1.2.3",8]}]]})"),
           result(R"({"proxy_bypass_rules":"corp.example,*.corp.example,[::1],10.1.2.3/8","proxy_rules":"https://c.example:443"})")},
          {"socks5_remote_dns",
           request(method, R"({"profile_proxy":{"config":{"kind":"socks5","host":"127.0.0.1","port":9050,"remote_dns":true},"bypass":[{"local_network":null}]}})"),
           result(R"({"proxy_bypass_rules":"<local>,localhost,*.localhost,*.local,127.0.0.0/8,10.0.0.0/8,172.16.0.0/12,192.168.0.0/16,169.254.0.0/16,[::1]/128,[fe80::]/10,[fc00::]/7","proxy_rules":"socks5://127.0.0.1:9050"})")},
          {"socks5_local_dns",
           request(method, R"({"profile_proxy":{"config":{"kind":"socks5","host":"s","port":1080,"remote_dns":false}}})"),
           error_line("p", "DnsPolicyViolation",
                      "A SOCKS5 proxy that resolves names locally would leak every site you visit to your DNS resolver.",
                      "error",
                      "Encrypted DNS is required by this profile and was unavailable. Fix the resolver or relax the policy deliberately.",
                      R"({"proxy_error":"socks5 with remote_dns disabled","remedy":"enable remote DNS, or use a proxy type that tunnels resolution"})")},
          {"socks5_local_dns_empty_host",
           request(method, R"({"profile_proxy":{"config":{"kind":"socks5","host":" ","port":1080,"remote_dns":false}}})"),
           invalid_url("The proxy host is empty.", R"({"host":""})")},
          {"host_with_scheme",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"http://proxy.lan/x","port":1}}})"),
           invalid_url("The proxy host must be a bare host, without a scheme or path.",
                       R"({"host":"http://proxy.lan/[2 chars]"})")},
          {"host_with_port",
           request(method, R"({"profile_proxy":{"config":{"kind":"https","host":"proxy.lan:3128","port":3128}}})"),
           invalid_url("The proxy host must not contain a port; set the port field.", R"({"host":"proxy.lan:3128"})")},
          {"host_with_credentials",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"user:SECRETPW@proxy.corp","port":8080}}})"),
           invalid_url("The proxy host must not contain a port; set the port field.", R"({"host":"proxy.corp"})")},
          {"host_with_scheme_and_credentials",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"https:alice:S3CRET@proxy","port":8080}}})"),
           invalid_url("The proxy host must not contain a port; set the port field.", R"({"host":"proxy"})")},
          {"port_zero",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"proxy.lan","port":0}}})"),
           invalid_url("The proxy port must not be zero.", R"({"host":"proxy.lan"})")},
          {"host_with_rule_syntax",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"a;https=direct","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":"a;https=direct"})")},
          {"host_empty_labels",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"..","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":".."})")},
          {"host_two_final_dots",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"proxy.corp..","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":"proxy.corp.."})")},
          {"host_long_label",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":")" + std::string(70, 'p') + R"(.corp","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":"[redacted len=75]"})")},
          {"host_bad_ipv4",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"999.999.999.999","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":"999.999.999.999"})")},
          {"host_five_numbers",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"1.2.3.4.5","port":8080}}})"),
           invalid_url("The proxy host must be a host name or an IP address.", R"({"host":"1.2.3.4.5"})")},
          {"host_one_final_dot",
           request(method, R"({"profile_proxy":{"config":{"kind":"http","host":"proxy.corp.","port":8080}}})"),
           result(R"({"proxy_bypass_rules":"","proxy_rules":"http://proxy.corp.:8080"})")},
          {"host_ipv6_literal",
           request(method, R"({"profile_proxy":{"config":{"kind":"https","host":"[2001:db8::1]","port":3128}}})"),
           result(R"({"proxy_bypass_rules":"","proxy_rules":"https://[2001:db8::1]:3128"})")},
          {"bypass_empty_label",
           request(method, R"({"profile_proxy":{"config":["http","p",1],"bypass":[{"suffix":".corp.example"}]}})"),
           invalid_url("That proxy bypass rule could not be understood.", R"({"bypass_error":"the host has an empty label"})")},
          {"bypass_bad_character",
           request(method, R"({"profile_proxy":{"config":["http","p",1],"bypass":[{"host":"intra net"}]}})"),
           invalid_url("That proxy bypass rule could not be understood.", R"({"bypass_error":"[redacted len=73]"})")},
          {"bypass_prefix_too_long",
           request(method, R"({"profile_proxy":{"config":["http","p",1],"bypass":[{"cidr":{"network":"10.0.0.0","prefix":33}}]}})"),
           invalid_url("That proxy bypass rule could not be understood.",
                       R"({"bypass_error":"the prefix length is longer than the address"})")},
      });
}

// Settings that are given and cannot be read are refused, whichever would
// apply: taken as not given, a container's would give way to the profile's
// and the profile's to a direct connection.
TEST(PolicyMethods, UnreadableProxySettingsAreRefused) {
  const std::string method = "proxy.effectiveChromium";
  // A valid SOCKS5 setting with remote DNS, used as the profile's, so any error in the second call
  // must come from the container.
  const std::string socks5 =
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":9050,"remote_dns":true}})";
  // Each entry breaks one rule: remote_dns as text or missing, port as text or 70000, kind in
  // capitals, a bypass entry in capitals, an unknown kind, a null bypass, a URL text, false and an
  // empty array. Only null counts as not given.
  const std::string unreadable[] = {
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":9050,"remote_dns":"false"}})",
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":9050}})",
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":"9050","remote_dns":true}})",
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":70000,"remote_dns":true}})",
      R"({"config":{"kind":"SOCKS5","host":"127.0.0.1","port":9050,"remote_dns":true}})",
      R"({"config":{"kind":"socks5","host":"127.0.0.1","port":9050,"remote_dns":true},"bypass":[{"host":"intra.example"},"LOCAL_NETWORK"]})",
      R"({"config":{"kind":"ftp"}})",
      R"({"config":{"kind":"none"},"bypass":null})",
      R"("socks5://127.0.0.1:9050")",
      "false",
      "[]",
  };
  CoreSession core;
  // Each setting is tried in three placements on the same core.
  for (const std::string& settings : unreadable) {
    SCOPED_TRACE(settings);
    // Given alone as the profile's, the setting is refused rather than treated as a direct
    // connection.
    EXPECT_EQ(core.call(request(method, R"({"profile_proxy":)" + settings + "}")),
              invalid_line("p", "profile_proxy"));
    // Behind valid profile settings, the container's setting is still refused rather than giving
    // way to the profile's.
    EXPECT_EQ(core.call(request(method, R"({"profile_proxy":)" + socks5 +
                                            R"(,"container_proxy":)" + settings + "}")),
              invalid_line("p", "container_proxy"));
    // The profile's settings are read first.
    EXPECT_EQ(core.call(request(method, R"({"container_proxy":)" + settings +
                                            R"(,"profile_proxy":)" + settings + "}")),
              invalid_line("p", "profile_proxy"));
  }
}

}  // namespace
}  // namespace tessary::protocol
