/*
 * Tests validate_proxy_settings and bypass_host_problem against exact messages, so each case also
 * pins which check fires first. Proxy host cases run through the http, https and socks5
 * constructors alike, and each case expects either success or InvalidUrl with one message, the
 * fixed recommended action and a "host" diagnostic. The host checks run in this order: empty,
 * slash, colon, white space, zero port, then the host-name-or-address shape. Bypass cases cover
 * the reason strings, CIDR prefix bounds, and how the first failing rule is reported. They also
 * check that the host is judged before any bypass rule.
 */
#include "proxy/validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessary::proxy {
namespace {

// One proxy host case: the host and port given to every proxying kind, and the exact message
// expected, where nullptr means the settings must pass.
struct HostCase {
  std::string host;
  std::uint16_t port;
  const char* message;  // nullptr: passes
};

class ProxyHostTest : public testing::TestWithParam<HostCase> {};

// The same host and port go through all three constructors, so a case proves that http, https and
// socks5 are checked identically.
TEST_P(ProxyHostTest, ChecksHostThenPort) {
  const HostCase& c = GetParam();
  for (const ProxyConfig& config :
       {ProxyConfig::http(c.host, c.port), ProxyConfig::https(c.host, c.port),
        ProxyConfig::socks5(c.host, c.port, true)}) {
    // The bypass list is left empty so that only the host and port checks can produce the error.
    const Result<void> checked = validate_proxy_settings(ProxySettings{config, {}, std::nullopt});
    if (c.message == nullptr) {
      EXPECT_TRUE(checked.ok()) << c.host;
      continue;
    }
    // ASSERT rather than EXPECT, so that error() is never read from a successful result.
    ASSERT_FALSE(checked.ok()) << c.host;
    EXPECT_EQ(checked.error().code, ErrorCode::InvalidUrl);
    EXPECT_EQ(checked.error().message, c.message) << c.host;
    EXPECT_EQ(checked.error().recommended_action, "Check the address and try again.");
    EXPECT_EQ(checked.error().diagnostics.count("host"), 1u);
  }
}

// These texts must equal validation.cpp's strings byte for byte, because the test compares
// messages with EXPECT_EQ.
constexpr const char* kEmpty = "The proxy host is empty.";
constexpr const char* kBare = "The proxy host must be a bare host, without a scheme or path.";
constexpr const char* kPort = "The proxy host must not contain a port; set the port field.";
constexpr const char* kSpaces = "The proxy host must not contain spaces.";
constexpr const char* kZero = "The proxy port must not be zero.";
constexpr const char* kNotAHost = "The proxy host must be a host name or an IP address.";

// Several cases could fail more than one check, so they fix the order. "a b/c" with port 0 gets
// kBare because the slash test comes first. "[::1" and "::1]" are not bracketed at both ends, so
// their colon gives kPort. "a;b" with port 0 gets kZero because the port is checked before the
// name shape.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ProxyHostTest,
    testing::Values(
        HostCase{"proxy.lan", 8080, nullptr}, HostCase{"PROXY.Lan", 1, nullptr},
        HostCase{"proxy_1.corp-net.lan.", 1, nullptr}, HostCase{"10.0.0.1", 3128, nullptr},
        HostCase{"[::1]", 3128, nullptr}, HostCase{"[::FFFF:192.0.2.1]", 3128, nullptr},
        HostCase{"", 8080, kEmpty}, HostCase{"   ", 8080, kEmpty},
        HostCase{"\xE3\x80\x80\t", 8080, kEmpty},  // ideographic space and a tab
        HostCase{"http://proxy.lan", 8080, kBare}, HostCase{"proxy.lan/path", 8080, kBare},
        HostCase{"a b/c", 0, kBare}, HostCase{"proxy.lan:8080", 8080, kPort},
        HostCase{"::1", 8080, kPort}, HostCase{"[::1", 8080, kPort},
        HostCase{"::1]", 8080, kPort}, HostCase{" proxy.lan", 8080, kSpaces},
        HostCase{"proxy .lan", 8080, kSpaces}, HostCase{"proxy.lan\xC2\xA0", 8080, kSpaces},
        HostCase{"[a b]", 8080, kSpaces}, HostCase{"a b", 0, kSpaces},
        HostCase{"proxy.lan", 0, kZero}, HostCase{"a;b", 0, kZero},  // the older checks come first
        // Rule syntax, NUL and anything else that is no DNS name, IPv4
        // address or bracketed IPv6 literal.
        HostCase{"a;https=direct", 8080, kNotAHost}, HostCase{"a,direct", 8080, kNotAHost},
        HostCase{"p=q", 8080, kNotAHost}, HostCase{"*", 8080, kNotAHost},
        HostCase{"<local>", 8080, kNotAHost}, HostCase{"a|b", 8080, kNotAHost},
        HostCase{std::string("a\0b", 3), 8080, kNotAHost},
        HostCase{"pr\xC3\xB8xy", 1, kNotAHost},  // an international name goes as its "xn--" form
        HostCase{"[not:checked]", 3128, kNotAHost}, HostCase{"[]", 3128, kNotAHost},
        HostCase{"[192.0.2.1]", 3128, kNotAHost}, HostCase{"[fe80::1%eth0]", 3128, kNotAHost},
        HostCase{"[::1];x=[::1]", 3128, kNotAHost}));

// Labels of 63 bytes joined by dots, `total` bytes in all.
std::string labels_of_length(std::size_t total) {
  // Worked example for 253: 63 bytes, then a dot and 63 twice more (191), then a dot and the
  // remaining 61, making 253. With 254 the last label is 62 bytes.
  std::string out;
  while (out.size() < total) {
    // With a total just past a boundary, such as 64, the loop adds a dot and then zero bytes,
    // leaving a final dot.
    if (!out.empty()) out += '.';
    out.append(std::min<std::size_t>(63, total - out.size()), 'a');
  }
  return out;
}

// The host is written into the engine's rule as it stands, so it must read
// as one host there: DNS labels (one final "." allowed), and an IPv4 address
// when it ends in a number.
INSTANTIATE_TEST_SUITE_P(
    NameShapes, ProxyHostTest,
    testing::Values(
        HostCase{"proxy.corp.", 8080, nullptr}, HostCase{"-proxy.corp-", 8080, nullptr},
        HostCase{labels_of_length(253), 8080, nullptr},
        HostCase{labels_of_length(253) + ".", 8080, nullptr},
        HostCase{std::string(63, 'p') + ".corp", 8080, nullptr},
        HostCase{"192.0.2.1.", 8080, nullptr}, HostCase{"proxy.1a", 8080, nullptr},
        HostCase{".", 8080, kNotAHost}, HostCase{"..", 8080, kNotAHost},
        HostCase{"a..b", 8080, kNotAHost}, HostCase{".proxy.corp", 8080, kNotAHost},
        HostCase{"proxy.corp..", 8080, kNotAHost},
        HostCase{labels_of_length(254), 8080, kNotAHost},
        HostCase{labels_of_length(300), 8080, kNotAHost},
        HostCase{std::string(70, 'p') + ".corp", 8080, kNotAHost},
        HostCase{"999.999.999.999", 8080, kNotAHost}, HostCase{"1.2.3.4.5", 8080, kNotAHost},
        HostCase{"10.1", 8080, kNotAHost}, HostCase{"010.0.0.1", 8080, kNotAHost},
        HostCase{"0x7f.0.0.1", 8080, kNotAHost}, HostCase{"proxy.0x1f", 8080, kNotAHost},
        HostCase{"proxy.corp.8080", 8080, kNotAHost}));

// With kind None the host and port are never looked at, so even " / :" with port 0 passes when the
// bypass list is empty.
TEST(ProxyHost, KindNoneIsNotChecked) {
  EXPECT_TRUE(validate_proxy_settings(ProxySettings{{ProxyConfig::Kind::None, " / :", 0, false},
                                                    {}, std::nullopt})
                  .ok());
}

// The expected diagnostic drops the "user@" part and shows the rest after the host only as a
// character count, while the message still reports the slash.
TEST(ProxyHost, DiagnosticHoldsTheRedactedHost) {
  const auto checked = validate_proxy_settings(
      ProxySettings{ProxyConfig::http("http://user@proxy.lan/x", 80), {}, std::nullopt});
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().diagnostics.at("host"), "http://proxy.lan/[2 chars]");
}

// One bypass text and the exact reason expected from bypass_host_problem, where nullptr means no
// problem.
struct BypassHostCase {
  std::string text;
  const char* reason;  // nullptr: passes
};

class BypassHostTest : public testing::TestWithParam<BypassHostCase> {};

TEST_P(BypassHostTest, Reason) {
  const BypassHostCase& c = GetParam();
  const std::optional<std::string_view> problem = bypass_host_problem(c.text);
  if (c.reason == nullptr) {
    // gtest evaluates the streamed message only when the expectation fails, which is exactly when
    // problem holds a value, so *problem is never read from an empty optional.
    EXPECT_FALSE(problem.has_value()) << c.text << ": " << *problem;
  } else {
    // value_or turns an unexpected pass into a readable mismatch instead of throwing
    // bad_optional_access.
    EXPECT_EQ(problem.value_or("(passes)"), c.reason) << c.text;
  }
}

// These must equal the reasons returned in validation.cpp, including the fixed limits 253 and 63.
constexpr const char* kHostEmpty = "the host is empty";
constexpr const char* kTooLong = "the host is longer than 253 characters";
constexpr const char* kHasPort = "a bypass rule must not carry a port; write the host on its own";
constexpr const char* kEmptyLabel = "the host has an empty label";
constexpr const char* kLongLabel = "a label is longer than 63 characters";
constexpr const char* kCharacter =
    "a label has a character that is not a letter, digit, hyphen or underscore";
constexpr const char* kHyphen = "a label starts or ends with a hyphen";
constexpr const char* kNumeric =
    "the rule ends in a numeric label; it looks like a mistyped IP address";

// Trailing dots are stripped before any other check. That is why "..." reports an empty host and
// labels_of_length(253)+".." passes. "1a" passes because only an all-digit last label counts as
// numeric. "a b.-c" expects the character reason even though "-c" also has an edge hyphen.
INSTANTIATE_TEST_SUITE_P(
    Texts, BypassHostTest,
    testing::Values(
        BypassHostCase{"intranet", nullptr}, BypassHostCase{"Intra.Example", nullptr},
        BypassHostCase{"example.", nullptr}, BypassHostCase{"a_b.ex-ample", nullptr},
        BypassHostCase{"host.a1", nullptr}, BypassHostCase{"1a", nullptr},
        BypassHostCase{std::string(63, 'x') + ".example", nullptr},
        BypassHostCase{labels_of_length(253), nullptr},
        BypassHostCase{labels_of_length(253) + "..", nullptr},
        BypassHostCase{"", kHostEmpty}, BypassHostCase{"...", kHostEmpty},
        BypassHostCase{labels_of_length(254), kTooLong},
        BypassHostCase{"a.b:80", kHasPort}, BypassHostCase{"::1", kHasPort},
        BypassHostCase{".example", kEmptyLabel}, BypassHostCase{"a..b", kEmptyLabel},
        BypassHostCase{std::string(64, 'x') + ".example", kLongLabel},
        BypassHostCase{"a b.example", kCharacter}, BypassHostCase{"*.example", kCharacter},
        BypassHostCase{"\xC3\xA9.example", kCharacter}, BypassHostCase{"a b.-c", kCharacter},
        BypassHostCase{"-a.example", kHyphen}, BypassHostCase{"a.example-", kHyphen},
        BypassHostCase{"1.-a", kHyphen},  // every label is checked before the last one's digits
        BypassHostCase{"host.1", kNumeric}, BypassHostCase{"10.0.0.1", kNumeric},
        BypassHostCase{"123.", kNumeric}));

// A prefix equal to the address's bit length (32 for IPv4, 128 for IPv6) is allowed; one bit more
// is rejected.
TEST(BypassRules, CidrPrefixMustFitTheAddress) {
  const IpAddress v4 = *parse_ip_address("10.0.0.0");
  const IpAddress v6 = *parse_ip_address("fe80::");
  // Only the bypass rule varies here; the config and the third field stay value-initialised.
  EXPECT_TRUE(validate_proxy_settings({{}, {ProxyBypassRule::cidr(v4, 32)}, {}}).ok());
  EXPECT_TRUE(validate_proxy_settings({{}, {ProxyBypassRule::cidr(v6, 128)}, {}}).ok());
  for (const ProxyBypassRule& rule : {ProxyBypassRule::cidr(v4, 33), ProxyBypassRule::cidr(v6, 129),
                                      ProxyBypassRule::cidr(v4, 255)}) {
    const auto checked = validate_proxy_settings({{}, {rule}, {}});
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().diagnostics.at("bypass_error"),
              "the prefix length is longer than the address");
  }
}

// Local-network and IP rules never fail. So "a b" is the first bad rule, its character reason (73
// bytes) is redacted, and ".x" is never checked.
TEST(BypassRules, FirstBadRuleIsReportedWithRedactedReason) {
  const ProxySettings settings{ProxyConfig::http("proxy.lan", 8080),
                               {ProxyBypassRule::local_network(),
                                ProxyBypassRule::ip(*parse_ip_address("::1")),
                                ProxyBypassRule::suffix("a b"), ProxyBypassRule::host(".x")},
                               std::nullopt};
  const auto checked = validate_proxy_settings(settings);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().code, ErrorCode::InvalidUrl);
  EXPECT_EQ(checked.error().message, "That proxy bypass rule could not be understood.");
  // Diagnostics longer than 64 bytes are redacted like every diagnostic.
  EXPECT_EQ(checked.error().diagnostics,
            (std::map<std::string, std::string>{{"bypass_error", "[redacted len=73]"}}));
}

// Both checks would fail here: the empty host is reported, not the bypass rule's empty label.
TEST(BypassRules, HostIsCheckedBeforeBypassAndBypassEvenForNone) {
  const ProxyBypassRule bad = ProxyBypassRule::host("a..b");
  auto checked = validate_proxy_settings({ProxyConfig::http("", 8080), {bad}, std::nullopt});
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().message, kEmpty);

  // With kind None the host check is skipped, but the bypass rules are still validated.
  checked = validate_proxy_settings({ProxyConfig::none(), {bad}, std::nullopt});
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().diagnostics.at("bypass_error"), kEmptyLabel);
}

}  // namespace
}  // namespace tessary::proxy
