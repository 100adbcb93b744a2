/*
 * Tests proxy_rules_for_engine through a table of settings and their expected engine strings.
 * Further tests cover the socks5 local-DNS refusal and the order in which it follows the other
 * checks. The last tests cover how effective_engine_proxy_rules and applicable_proxy_settings
 * choose between profile and container settings.
 */
#include "proxy/engine_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::proxy {
namespace {

// Dereferences without a check, so it is only given texts that parse.
IpAddress ip(std::string_view text) { return *parse_ip_address(text); }

// The twelve entries that a single local_network rule expands to, in the order the engine string
// must have them.
constexpr const char* kLocalNetwork =
    "<local>,localhost,*.localhost,*.local,127.0.0.0/8,10.0.0.0/8,172.16.0.0/12,"
    "192.168.0.0/16,169.254.0.0/16,[::1]/128,[fe80::]/10,[fc00::]/7";

struct RulesCase {
  const char* name;
  ProxySettings settings;
  EngineProxyRules expected;
};

// Lets gtest name a failing case by its name field instead of printing the struct's bytes.
void PrintTo(const RulesCase& c, std::ostream* os) { *os << c.name; }

class EngineRulesTest : public testing::TestWithParam<RulesCase> {};

TEST_P(EngineRulesTest, Builds) {
  const RulesCase& c = GetParam();
  const auto rules = proxy_rules_for_engine(c.settings);
  // ASSERT stops the test before the result is dereferenced when building failed.
  ASSERT_TRUE(rules.ok()) << rules.error().message;
  EXPECT_EQ(rules->proxy_rules, c.expected.proxy_rules);
  EXPECT_EQ(rules->proxy_bypass_rules, c.expected.proxy_bypass_rules);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EngineRulesTest,
    testing::Values(
        RulesCase{"http_no_bypass", {ProxyConfig::http("proxy.lan", 8080), {}, {}},
                  {"http://proxy.lan:8080", ""}},
        RulesCase{"https", {ProxyConfig::https("Proxy.LAN", 443), {}, "ref"},
                  {"https://Proxy.LAN:443", ""}},
        RulesCase{"socks5_remote_dns", {ProxyConfig::socks5("10.0.0.2", 1080, true), {}, {}},
                  {"socks5://10.0.0.2:1080", ""}},
        RulesCase{"bracketed_ipv6_host", {ProxyConfig::http("[::1]", 3128), {}, {}},
                  {"http://[::1]:3128", ""}},
        RulesCase{"local_network",
                  {ProxyConfig::socks5("s", 1, true), {ProxyBypassRule::local_network()}, {}},
                  {"socks5://s:1", kLocalNetwork}},
        RulesCase{"rules_in_order_with_duplicates",
                  {ProxyConfig::http("p", 1),
                   {ProxyBypassRule::suffix("corp.example"), ProxyBypassRule::host("Intra.Example."),
                    ProxyBypassRule::ip(ip("::1")), ProxyBypassRule::ip(ip("10.0.0.1")),
                    ProxyBypassRule::ip(ip("2001:DB8:0:0:0:0:0:1")),
                    ProxyBypassRule::cidr(ip("10.1.2.3"), 8),
                    ProxyBypassRule::cidr(ip("2001:db8::"), 128),
                    ProxyBypassRule::suffix("corp.example")},
                   {}},
                  {"http://p:1",
                   "corp.example,*.corp.example,Intra.Example.,[::1],10.0.0.1,[2001:db8::1],"
                   "10.1.2.3/8,[2001:db8::]/128,corp.example,*.corp.example"}},
        RulesCase{"none_is_direct_without_bypass",
                  {ProxyConfig::none(), {ProxyBypassRule::host("intranet")}, {}},
                  {"direct://", ""}}),
    [](const testing::TestParamInfo<RulesCase>& case_info) {
      // These names become test names, so each case's name must be unique and a valid identifier.
      return std::string(case_info.param.name);
    });

// The code, the user-facing message and both diagnostics entries are all fixed by this test.
TEST(EngineRules, Socks5WithLocalDnsIsRefused) {
  const auto rules = proxy_rules_for_engine({ProxyConfig::socks5("s", 1080, false), {}, {}});
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().code, ErrorCode::DnsPolicyViolation);
  EXPECT_EQ(rules.error().message,
            "A SOCKS5 proxy that resolves names locally would leak every site you visit to your "
            "DNS resolver.");
  EXPECT_EQ(rules.error().diagnostics,
            (std::map<std::string, std::string>{
                {"proxy_error", "socks5 with remote_dns disabled"},
                {"remedy", "enable remote DNS, or use a proxy type that tunnels resolution"}}));
}

TEST(EngineRules, ChecksComeBeforeTheLocalDnsRefusal) {
  // An empty host is reported before the socks5 local-DNS refusal, and so is a bypass host
  // carrying a port, with InvalidUrl.
  auto rules = proxy_rules_for_engine({ProxyConfig::socks5("", 1080, false), {}, {}});
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().message, "The proxy host is empty.");

  rules = proxy_rules_for_engine(
      {ProxyConfig::socks5("s", 1080, false), {ProxyBypassRule::host("a:1")}, {}});
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().code, ErrorCode::InvalidUrl);
}

// Kind none does not skip checking here: a suffix with a leading dot fails, whereas
// effective_engine_proxy_rules returns nullopt for none without checking.
TEST(EngineRules, NoneStillChecksItsBypassRules) {
  const auto rules =
      proxy_rules_for_engine({ProxyConfig::none(), {ProxyBypassRule::suffix(".x")}, {}});
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().diagnostics.at("bypass_error"), "the host has an empty label");
}

TEST(EffectiveRules, ContainerWinsWholeAndNoneGivesNothing) {
  const ProxySettings profile{ProxyConfig::http("profile.proxy", 8080),
                              {ProxyBypassRule::host("profile.only")}, {}};
  const ProxySettings container{ProxyConfig::https("container.proxy", 443), {}, {}};
  const ProxySettings container_none{ProxyConfig::none(), {ProxyBypassRule::host("a..b")}, {}};

  auto rules = effective_engine_proxy_rules(std::nullopt, std::nullopt);
  ASSERT_TRUE(rules.ok());
  EXPECT_FALSE(rules->has_value());

  rules = effective_engine_proxy_rules(profile, std::nullopt);
  ASSERT_TRUE(rules.ok() && rules->has_value());
  EXPECT_EQ(**rules, (EngineProxyRules{"http://profile.proxy:8080", "profile.only"}));

  // The container's settings replace the profile's whole, so the profile's bypass host does not
  // appear.
  rules = effective_engine_proxy_rules(profile, container);
  ASSERT_TRUE(rules.ok() && rules->has_value());
  EXPECT_EQ(**rules, (EngineProxyRules{"https://container.proxy:443", ""}));

  // The container's kind none wins over the profile's proxy, and its bypass
  // rules are not checked.
  rules = effective_engine_proxy_rules(profile, container_none);
  ASSERT_TRUE(rules.ok());
  EXPECT_FALSE(rules->has_value());

  EXPECT_EQ(applicable_proxy_settings(profile, container_none), container_none);
  EXPECT_EQ(applicable_proxy_settings(profile, std::nullopt), profile);
  // Both absent gives default-constructed settings, whose kind is none.
  EXPECT_EQ(applicable_proxy_settings(std::nullopt, std::nullopt), ProxySettings{});
}

// A refusal from proxy_rules_for_engine reaches the caller unchanged.
TEST(EffectiveRules, ErrorsPassThrough) {
  const auto rules = effective_engine_proxy_rules(
      ProxySettings{ProxyConfig::socks5("s", 1, false), {}, {}}, std::nullopt);
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().code, ErrorCode::DnsPolicyViolation);
}

}  // namespace
}  // namespace tessary::proxy
