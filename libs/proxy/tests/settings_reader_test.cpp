/*
 * Tests parse_proxy_settings on JSON text. A table pairs object and array forms with their
 * expected settings. A list holds inputs that must be refused, and the last test pins the exact
 * messages for type, length and number-range errors.
 */
#include "proxy/settings_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::proxy {
namespace {

// A JSON typo fails the test here through EXPECT_TRUE, so a broken text in the refusal list cannot
// pass merely because the default Value is refused.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? std::move(value).value() : json::Value();
}

IpAddress ip(std::string_view text) { return *parse_ip_address(text); }

struct ReadCase {
  const char* json;
  ProxySettings expected;
};

class SettingsReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReaderTest, Reads) {
  const ReadCase& c = GetParam();
  auto settings = parse_proxy_settings(parsed(c.json));
  // The error text is printed so that a failed read shows why.
  ASSERT_TRUE(settings.ok()) << c.json << ": " << settings.error().to_string();
  EXPECT_EQ(*settings, c.expected) << c.json;
}

// The table shows the reader's leniency: unknown keys such as "extra", "x" and "note" are ignored,
// and keys come in any order. Numbers such as 1.08e3 and 8e0 read as 1080 and 8. An empty host and
// a prefix of 40 on an IPv4 network are accepted, because checking is left to validation.
INSTANTIATE_TEST_SUITE_P(
    Forms, SettingsReaderTest,
    testing::Values(
        ReadCase{R"({"config":{"kind":"none"}})", {ProxyConfig::none(), {}, std::nullopt}},
        ReadCase{R"({"config":["none"],"credentials_ref":null,"extra":1})",
                 {ProxyConfig::none(), {}, std::nullopt}},
        ReadCase{R"({"credentials_ref":"vault:7","config":{"port":8080,"host":"proxy.lan","kind":"http","x":[]}})",
                 {ProxyConfig::http("proxy.lan", 8080), {}, "vault:7"}},
        ReadCase{R"({"config":["https","h",65535]})", {ProxyConfig::https("h", 65535), {}, std::nullopt}},
        ReadCase{R"({"config":{"kind":"socks5","host":"s","port":0,"remote_dns":true}})",
                 {ProxyConfig::socks5("s", 0, true), {}, std::nullopt}},
        ReadCase{R"([["socks5","s",1080,false],[],"c"])",
                 {ProxyConfig::socks5("s", 1080, false), {}, "c"}},
        // A number is read by its value, however it is written.
        ReadCase{R"({"config":{"kind":"http","host":"h","port":80.0}})",
                 {ProxyConfig::http("h", 80), {}, std::nullopt}},
        ReadCase{R"({"config":["socks5","s",1.08e3,true],"bypass":[{"cidr":["10.0.0.0",8e0]}]})",
                 {ProxyConfig::socks5("s", 1080, true), {ProxyBypassRule::cidr(ip("10.0.0.0"), 8)}, std::nullopt}},
        ReadCase{R"([{"kind":"none"},["local_network"]])",
                 {ProxyConfig::none(), {ProxyBypassRule::local_network()}, std::nullopt}},
        ReadCase{R"({"config":{"kind":"none"},"bypass":["local_network",{"local_network":null},)"
                 R"({"host":"Intra.Example."},{"suffix":"corp.example"},{"ip":"::1"},)"
                 R"({"ip":"192.168.1.1"},{"cidr":{"prefix":40,"network":"10.1.2.3","note":0}},)"
                 R"({"cidr":["fe80::",10]},{"host":""}]})",
                 {ProxyConfig::none(),
                  {ProxyBypassRule::local_network(), ProxyBypassRule::local_network(),
                   ProxyBypassRule::host("Intra.Example."), ProxyBypassRule::suffix("corp.example"),
                   ProxyBypassRule::ip(ip("::1")), ProxyBypassRule::ip(ip("192.168.1.1")),
                   ProxyBypassRule::cidr(ip("10.1.2.3"), 40), ProxyBypassRule::cidr(ip("fe80::"), 10),
                   ProxyBypassRule::host("")},
                  std::nullopt}}));

// Each text must be refused. The reasons cover wrong JSON types; missing, repeated or extra
// fields; kind names in the wrong case; and ports out of range or fractional. Bypass rules are
// refused as bare data variants, multi-key objects, unknown names, or addresses with a prefix or
// brackets.
TEST(SettingsReader, RefusesMalformedSettings) {
  for (const char* text : {
           "null", "7", R"("http")", "[]", "{}",
           R"({"bypass":[]})",                                              // no config
           R"({"config":{"kind":"none"},"config":{"kind":"none"}})",        // repeated field
           R"([{"kind":"none"},[],null,1])",                                // four elements
           R"({"config":{}})",                                              // no kind
           R"({"config":{"kind":"ftp"}})", R"({"config":{"kind":"HTTP","host":"h","port":1}})",
           R"({"config":{"kind":"http","kind":"http","host":"h","port":1}})",
           R"({"config":{"kind":7}})", R"({"config":"none"})", R"({"config":[]})",
           R"({"config":["none",1]})",
           R"({"config":{"kind":"http","host":"h"}})",                      // no port
           R"({"config":{"kind":"http","port":1}})",                        // no host
           R"({"config":{"kind":"http","host":"h","port":65536}})",
           R"({"config":{"kind":"http","host":"h","port":-1}})",
           R"({"config":{"kind":"http","host":"h","port":80.5}})",
           R"({"config":{"kind":"http","host":"h","port":6.5536e4}})",
           R"({"config":{"kind":"http","host":"h","port":"80"}})",
           R"({"config":{"kind":"http","host":null,"port":80}})",
           R"({"config":{"kind":"http","host":"h","port":1,"port":2}})",
           R"({"config":["http","h"]})", R"({"config":["http","h",1,2]})",
           R"({"config":{"kind":"socks5","host":"h","port":1}})",           // no remote_dns
           R"({"config":{"kind":"socks5","host":"h","port":1,"remote_dns":1}})",
           R"({"config":{"kind":"socks5","host":"h","port":1,"remote_dns":"false"}})",
           R"({"config":{"kind":"socks5","host":"h","port":1,"remote_dns":null}})",
           R"({"config":{"kind":"SOCKS5","host":"h","port":1,"remote_dns":true}})",
           R"({"config":["socks5","h","9050",true]})",
           R"("socks5://127.0.0.1:9050")",
           R"({"config":{"kind":"none"},"bypass":null})",
           R"({"config":{"kind":"none"},"bypass":{}})",
           R"({"config":{"kind":"none"},"credentials_ref":5})",
           R"({"config":{"kind":"none"},"bypass":["host"]})",               // bare data variant
           R"({"config":{"kind":"none"},"bypass":["LOCAL_NETWORK"]})",
           R"({"config":{"kind":"none"},"bypass":[{}]})",
           R"({"config":{"kind":"none"},"bypass":[{"host":"a","suffix":"b"}]})",
           R"({"config":{"kind":"none"},"bypass":[{"domain":"a"}]})",
           R"({"config":{"kind":"none"},"bypass":[{"local_network":true}]})",
           R"({"config":{"kind":"none"},"bypass":[{"host":5}]})",
           R"({"config":{"kind":"none"},"bypass":[{"ip":"10.0.0.0/8"}]})",
           R"({"config":{"kind":"none"},"bypass":[{"ip":"[::1]"}]})",
           R"({"config":{"kind":"none"},"bypass":[{"cidr":{"network":"10.0.0.0"}}]})",
           R"({"config":{"kind":"none"},"bypass":[{"cidr":{"network":"10.0.0.0","prefix":256}}]})",
           R"({"config":{"kind":"none"},"bypass":[{"cidr":["10.0.0.0"]}]})",
           R"({"config":{"kind":"none"},"bypass":[{"cidr":"10.0.0.0/8"}]})",
           R"({"config":{"kind":"none"},"bypass":[7]})",
       }) {
    // Only refusal is checked here, not which error; the next test pins the messages.
    EXPECT_FALSE(parse_proxy_settings(parsed(text)).ok()) << text;
  }
}

TEST(SettingsReader, ErrorsNameWhatWasExpected) {
  // The message names the expected record, here struct ProxySettings, and the kind and value of
  // what was found.
  EXPECT_EQ(parse_proxy_settings(parsed("7")).error().to_string(),
            "invalid type: integer `7`, expected struct ProxySettings");
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":{"kind":7}})")).error().to_string(),
            "invalid type: integer `7`, expected variant identifier");
  // The count excludes the tag: ["http","h"] holds one value after "http", while Http has two
  // fields, host and port.
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h"]})")).error().to_string(),
            "invalid length 1, expected struct variant ProxyConfig::Http with 2 elements");
  // Socks5 needs three values after its tag, since remote_dns is its third field.
  EXPECT_EQ(
      parse_proxy_settings(parsed(R"({"config":["socks5","h",1]})")).error().to_string(),
      "invalid length 2, expected struct variant ProxyConfig::Socks5 with 3 elements");
  // A fractional number is a type error, while a whole number out of range, like 65536.0, is a
  // value error.
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h",80.5]})")).error().to_string(),
            "invalid type: floating point `80.5`, expected u16");
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h",65536.0]})")).error().to_string(),
            "invalid value: floating point `65536.0`, expected u16");
  // A fraction is told by its digits, though its double is whole.
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h",80.0000000000000001]})")).error().to_string(),
            "invalid type: floating point `80.0`, expected u16");
  // The rule holds past the range of a double too: 1e-400 is shown as 0.0 but still refused as a
  // type error.
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h",1e-400]})")).error().to_string(),
            "invalid type: floating point `0.0`, expected u16");
  // 1e16 is whole, so it is a value error, shown with its full digits.
  EXPECT_EQ(parse_proxy_settings(parsed(R"({"config":["http","h",1e16]})")).error().to_string(),
            "invalid value: floating point `10000000000000000.0`, expected u16");
}

}  // namespace
}  // namespace tessary::proxy
