/*
 * Checks that permission_origin turns web addresses into a normalized scheme, host and port text.
 * It rejects everything else with InvalidUrl, and a foreign scheme can be told apart from a failed
 * parse by its message and diagnostics.
 */
#include "permissions/permission_origin.h"

#include <gtest/gtest.h>

namespace tessary::permissions {
namespace {

// Each address must give the lowercased scheme and host with an explicit port, 443 or 80 when none
// is written. Surrounding spaces, user info, path, query, fragment and a trailing host dot are
// dropped, IPv6 brackets stay, and a non-ASCII host comes out in its ASCII form.
TEST(PermissionOrigin, WebAddressesGiveSchemeHostAndPort) {
  struct Case {
    const char* address;
    const char* origin;
  } cases[] = {
      {"https://example.com", "https://example.com:443"},
      {"https://example.com:443/a/b?c=d#e", "https://example.com:443"},
      {"  HTTPS://User:pw@Example.COM./path  ", "https://example.com:443"},
      {"http://example.com", "http://example.com:80"},
      {"http://example.com:80/", "http://example.com:80"},
      {"https://example.com:8443/x", "https://example.com:8443"},
      {"http://127.0.0.1:3000", "http://127.0.0.1:3000"},
      {"http://[::1]/", "http://[::1]:80"},
      {"https://b\u00fccher.example/", "https://xn--bcher-kva.example:443"},
  };
  for (const Case& c : cases) {
    Result<std::string> origin = permission_origin(c.address);
    ASSERT_TRUE(origin.ok()) << c.address << ": " << origin.error().message;
    EXPECT_EQ(*origin, c.origin) << c.address;
  }
}

TEST(PermissionOrigin, OtherSchemesFailWithTheSchemeDiagnostic) {
  for (const char* address : {"file:///etc/passwd", "data:text/plain,hi", "about:blank",
                              "ws://example.com/", "ftp://example.com/", "tessary://settings",
                              "pindara://open?x=1", "javascript:alert(1)"}) {
    Result<std::string> origin = permission_origin(address);
    ASSERT_FALSE(origin.ok()) << address;
    const CoreError& e = origin.error();
    EXPECT_EQ(e.code, ErrorCode::InvalidUrl);
    EXPECT_EQ(e.message, "Permissions can only belong to a website address.");
    EXPECT_EQ(e.severity, Severity::Warning);
    EXPECT_EQ(e.recommended_action, "Check the address and try again.");
    ASSERT_EQ(e.diagnostics.size(), 1u) << address;
    // The expected scheme is the text before the first colon, so "javascript:alert(1)" gives
    // "javascript".
    const std::string scheme = std::string(address).substr(0, std::string(address).find(':'));
    EXPECT_EQ(e.diagnostics.at("scheme"), scheme);
  }
}

// A host of a single dot is refused with the website message but, unlike a foreign scheme, with no
// diagnostics.
TEST(PermissionOrigin, WebAddressWithoutAHostFails) {
  Result<std::string> origin = permission_origin("http://./");
  ASSERT_FALSE(origin.ok());
  EXPECT_EQ(origin.error().message, "Permissions can only belong to a website address.");
  EXPECT_TRUE(origin.error().diagnostics.empty());
}

TEST(PermissionOrigin, ParseFailuresPassThrough) {
  // Empty or blank text, an address without a scheme, a space in the host and a port above 65535
  // fail while parsing, so they keep InvalidUrl but carry their own message.
  for (const char* address : {"", "   ", "example.com", "http://exa mple.com/", "https://a:99999/"}) {
    Result<std::string> origin = permission_origin(address);
    ASSERT_FALSE(origin.ok()) << address;
    EXPECT_EQ(origin.error().code, ErrorCode::InvalidUrl);
    EXPECT_NE(origin.error().message, "Permissions can only belong to a website address.")
        << address;
  }
}

}  // namespace
}  // namespace tessary::permissions
