/*
 * Tests of parse_address: failures with their fixed error texts, the normalised form of a web
 * address, the class, port, trust and privacy of many schemes and hosts, and the homograph check
 * on shown hosts. The last test holds classify_scheme to exact lower-case names and
 * scheme_class_name to one name per class.
 */
#include <gtest/gtest.h>

#include "url/address.h"

namespace tessary::url {
namespace {

// Every failure is an InvalidUrl warning that cannot be retried, with one recommended action; only
// the message and the "parse_error" diagnostic differ by row.
TEST(ParseAddress, FailuresAreInvalidUrlWithFixedMessages) {
  struct Row {
    const char* text;
    const char* message;
    const char* parse_error;  // nullptr: no diagnostic
  };
  // The non-breaking space (C2 A0) counts as a blank, so a text of blanks is empty; C2 85 is the
  // C1 control U+0085, refused like DEL. Rows that the parser itself refuses carry
  // parse_error_text's text as their diagnostic.
  const Row rows[] = {
      {"", "The address is empty.", nullptr},
      {" \t \xC2\xA0 ", "The address is empty.", nullptr},
      {"hello\tworld", "The address contains control characters.", nullptr},
      {"https://a/\x7F", "The address contains control characters.", nullptr},
      {"https://a/\xC2\x85x", "The address contains control characters.", nullptr},
      {"word", "The address could not be understood.", "relative URL without a base"},
      {"https://exa mple.com", "The address could not be understood.", "invalid domain character"},
      {"http://h:70000/", "The address could not be understood.", "invalid port number"},
      {"http://[::1", "The address could not be understood.", "invalid IPv6 address"},
  };
  for (const Row& row : rows) {
    auto result = parse_address(row.text);
    ASSERT_FALSE(result.ok()) << row.text;
    const CoreError& e = result.error();
    EXPECT_EQ(e.code, ErrorCode::InvalidUrl);
    EXPECT_EQ(e.severity, Severity::Warning);
    EXPECT_FALSE(e.retryable);
    EXPECT_EQ(e.recommended_action, "Check the address and try again.");
    EXPECT_EQ(e.message, row.message) << row.text;
    if (row.parse_error == nullptr) {
      EXPECT_TRUE(e.diagnostics.empty());
    } else {
      ASSERT_EQ(e.diagnostics.count("parse_error"), 1u);
      EXPECT_EQ(e.diagnostics.at("parse_error"), row.parse_error);
    }
  }
}

TEST(ParseAddress, WebAddressIsNormalised) {
  // Surrounding blanks go, scheme and host are lowered, the path keeps its capitals, and the
  // trailing dot stays in href but not in host; co.uk is a public suffix, so the registrable
  // domain is example.co.uk, and https gives port 443.
  auto a = parse_address("  HTTPS://WWW.Example.CO.UK./Path  ");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->href, "https://www.example.co.uk./Path");
  EXPECT_EQ(a->scheme, "https");
  EXPECT_EQ(a->host, "www.example.co.uk");
  EXPECT_EQ(a->display_host->text, "www.example.co.uk");
  EXPECT_FALSE(a->display_host->forced_punycode);
  EXPECT_EQ(a->registrable_domain, "example.co.uk");
  EXPECT_EQ(a->port, 443);
  EXPECT_EQ(a->scheme_class, SchemeClass::Web);
  EXPECT_TRUE(a->trustworthy);
  EXPECT_FALSE(a->is_private);
}

TEST(ParseAddress, ClassesPortsAndTrust) {
  struct Row {
    const char* text;
    SchemeClass scheme_class;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    bool trustworthy;
    bool is_private;
    std::optional<std::string> registrable;
  };
  const Row rows[] = {
      {"http://localhost:8080/", SchemeClass::Web, "localhost", 8080, true, true, std::nullopt},
      {"http://[::1]/", SchemeClass::Web, "[::1]", 80, true, true, std::nullopt},
      {"http://[::ffff:127.0.0.1]:8080/", SchemeClass::Web, "[::ffff:7f00:1]", 8080, true, true, std::nullopt},
      {"http://[::ffff:192.168.1.5]/", SchemeClass::Web, "[::ffff:c0a8:105]", 80, false, true, std::nullopt},
      {"http://[64:ff9b::127.0.0.1]/", SchemeClass::Web, "[64:ff9b::7f00:1]", 80, false, false, std::nullopt},
      {"http://192.168.1.5/", SchemeClass::Web, "192.168.1.5", 80, false, true, std::nullopt},
      {"http://127.1/", SchemeClass::Web, "127.0.0.1", 80, true, true, std::nullopt},
      {"http://app.localhost/", SchemeClass::Web, "app.localhost", 80, true, true, "app.localhost"},
      {"http://example.com/", SchemeClass::Web, "example.com", 80, false, false, "example.com"},
      {"https://example.com:443/", SchemeClass::Web, "example.com", 443, true, false, "example.com"},
      {"file:///etc/hosts", SchemeClass::LocalFile, std::nullopt, std::nullopt, true, false, std::nullopt},
      {"file://server/share", SchemeClass::LocalFile, "server", std::nullopt, true, false, std::nullopt},
      {"about:blank", SchemeClass::Internal, std::nullopt, std::nullopt, true, false, std::nullopt},
      {"tessary://settings", SchemeClass::Internal, "settings", std::nullopt, true, false, std::nullopt},
      {"data:text/plain,hi", SchemeClass::Data, std::nullopt, std::nullopt, false, false, std::nullopt},
      {"blob:https://a.example/x", SchemeClass::Blob, std::nullopt, std::nullopt, false, false, std::nullopt},
      {"ws://example.com", SchemeClass::External, "example.com", 80, false, false, "example.com"},
      {"wss://example.com", SchemeClass::External, "example.com", 443, false, false, "example.com"},
      {"ftp://example.com", SchemeClass::External, "example.com", 21, false, false, "example.com"},
      {"quorlane://open?x=1", SchemeClass::Vesk, "open", std::nullopt, false, false, std::nullopt},
      {"LUMBREL:thing", SchemeClass::Vesk, std::nullopt, std::nullopt, false, false, std::nullopt},
      {"foo://", SchemeClass::External, std::nullopt, std::nullopt, false, false, std::nullopt},
      {"http://.../", SchemeClass::Web, "", 80, false, false, std::nullopt},
  };
  for (const Row& row : rows) {
    auto a = parse_address(row.text);
    ASSERT_TRUE(a.ok()) << row.text;
    EXPECT_EQ(a->scheme_class, row.scheme_class) << row.text;
    EXPECT_EQ(a->host, row.host) << row.text;
    // A shown host exists exactly when a host does.
    EXPECT_EQ(a->display_host.has_value(), a->host.has_value()) << row.text;
    EXPECT_EQ(a->port, row.port) << row.text;
    EXPECT_EQ(a->trustworthy, row.trustworthy) << row.text;
    EXPECT_EQ(a->is_private, row.is_private) << row.text;
    EXPECT_EQ(a->registrable_domain, row.registrable) << row.text;
  }
}

TEST(ParseAddress, HostIsShownWithHomographCheck) {
  // "apple" spelled with Cyrillic letters that all pass for Latin ones.
  auto a = parse_address("https://xn--80ak6aa92e.com/");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->host, "xn--80ak6aa92e.com");
  EXPECT_EQ(a->display_host->text, "xn--80ak6aa92e.com");
  EXPECT_TRUE(a->display_host->forced_punycode);
  EXPECT_EQ(a->display_host->reason, HomographReason::WholeScriptConfusable);
}

// IDNA lowers a capital dotted I to an i with a dot above, which the dot of
// the i hides: the host reads as "github".
TEST(ParseAddress, CapitalDottedIIsShownInAscii) {
  auto a = parse_address("https://G\u0130THUB.COM/");
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->host, "xn--github-qyd.com");
  // The shown host stays forced to punycode, with AsciiLookalike as the reason.
  EXPECT_EQ(a->display_host, (HostDisplay{"xn--github-qyd.com", true, HomographReason::AsciiLookalike}));
}

TEST(SchemeClass, ExactLowerCaseNames) {
  EXPECT_EQ(classify_scheme("https"), SchemeClass::Web);
  EXPECT_EQ(classify_scheme("HTTPS"), SchemeClass::External);
  EXPECT_EQ(classify_scheme(""), SchemeClass::External);
  EXPECT_EQ(classify_scheme("sorvane"), SchemeClass::Vesk);
  EXPECT_EQ(classify_scheme("pindara"), SchemeClass::Vesk);
  // The loop casts 0 to 6 to SchemeClass, so the names must follow the enumerators' declaration
  // order.
  const char* names[] = {"web", "localfile", "data", "blob", "internal", "vesk", "external"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(scheme_class_name(static_cast<SchemeClass>(i)), names[i]);
}

}  // namespace
}  // namespace tessary::url
