/*
 * Tests granting and checking certificate exceptions. They cover normalization of host and kind on
 * grant, the order in which refusals are reported, and that a refusal leaves the list untouched.
 * Further tests cover which texts count as hosts, inclusive duration limits, replacement on
 * regrant, exclusive expiry, agreement of the indexed list with a plain model, and saturation of
 * the expiry time. The fixture's grant() fixes the time at kNow; tests that need another time call
 * grant_certificate_exception directly.
 */
#include "certificates/certificate_exceptions.h"
#include "certificates/host_normalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tessary::certificates {
namespace {

// A fixed clock; every expiry below is an offset from it.
constexpr UnixSeconds kNow = 1'700'000'000;

// Builds a Temporary request; Session requests are spelled out in the cases that need them.
ExceptionRequest temporary(std::string host, std::uint16_t port, std::string kind,
                           std::int64_t seconds) {
  return {std::move(host), port, std::move(kind), seconds, ExceptionScope::Temporary};
}

class CertificateExceptionsTest : public ::testing::Test {
 protected:
  // HSTS is off unless a case asks for it.
  Result<CertificateException> grant(const ExceptionRequest& request, bool hsts = false) {
    return grant_certificate_exception(list, request, kNow, hsts);
  }
  CertificateExceptionList list;
};

TEST_F(CertificateExceptionsTest, GrantStoresNormalizedHostAndTrimmedKind) {
  // The host loses its surrounding blanks and both trailing dots and is lowered. The kind loses
  // the space and tab around it. 3600 seconds from kNow gives expires_at kNow + 3600.
  auto granted = grant(temporary("  Example.COM.. ", 8443, " \tdate_invalid ", 3600));
  ASSERT_TRUE(granted.ok());
  EXPECT_EQ(granted->host, "example.com");
  EXPECT_EQ(granted->port, 8443);
  EXPECT_EQ(granted->error_kind, "date_invalid");
  EXPECT_EQ(granted->granted_at, kNow);
  EXPECT_EQ(granted->expires_at, kNow + 3600);
  EXPECT_EQ(granted->scope, ExceptionScope::Temporary);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].host, "example.com");
  EXPECT_EQ(list[0].error_kind, "date_invalid");

  // The checked host is normalized like the granted one, so case and a trailing dot do not matter,
  // but the port must agree.
  EXPECT_TRUE(has_certificate_exception(list, "EXAMPLE.com.", 8443, "date_invalid", kNow));
  EXPECT_FALSE(has_certificate_exception(list, "example.com", 443, "date_invalid", kNow));
  // The kind is compared exactly, letter case included.
  EXPECT_FALSE(has_certificate_exception(list, "example.com", 8443, "Date_Invalid", kNow));
  // The check takes the kind as given: blanks around it do not match.
  EXPECT_FALSE(has_certificate_exception(list, "example.com", 8443, " date_invalid", kNow));
  EXPECT_FALSE(has_certificate_exception(list, "example.com", 8443, "", kNow));
  // A text that is no host is never covered, nor one that merely contains it.
  EXPECT_FALSE(has_certificate_exception(list, "https://example.com/", 8443, "date_invalid", kNow));
  // The port belongs in its own argument; a host text that carries one is not a host.
  EXPECT_FALSE(has_certificate_exception(list, "example.com:8443", 8443, "date_invalid", kNow));
  // Brackets keep an IPv6 literal's colons.
  ASSERT_TRUE(grant(temporary("[2001:DB8::1]", 8443, "date_invalid", 60)).ok());
  // The IPv6 literal's letters were lowered at grant, so the lowercase spelling finds it.
  EXPECT_TRUE(has_certificate_exception(list, "[2001:db8::1]", 8443, "date_invalid", kNow));
}

// Several cases also fail later checks, which pins down the order of the checks. HSTS comes first,
// then a pin-mismatch kind (matched ignoring case and surrounding blanks), then an empty host,
// then the host's shape and length, then an empty kind, and last the duration.
TEST_F(CertificateExceptionsTest, RefusalsInOrderLeaveTheListUnchanged) {
  ASSERT_TRUE(grant(temporary("kept.example", 443, "unknown", 60)).ok());
  const std::string hsts =
      "This site uses HSTS, so its certificate errors cannot be bypassed. No exception was "
      "created.";
  const std::string pin =
      "This site does not match a certificate pin you saved, so it cannot be bypassed. Remove the "
      "pin first if it is no longer correct.";
  const std::string no_host = "A certificate exception needs a host.";
  const std::string no_kind = "A certificate exception needs the error it covers.";
  const std::string not_a_host =
      "A certificate exception needs a host name alone, without a scheme, user name, port or "
      "path.";
  const std::string too_long = "A certificate exception's host can be at most 253 bytes long.";
  const std::string seven_days = "A certificate exception can last at most 7 days.";
  const std::string one_day = "A certificate exception can last at most 1 days.";
  struct Case {
    ExceptionRequest request;
    bool hsts;
    std::string message;
  } cases[] = {
      // HSTS comes first, even when everything else is wrong too.
      {temporary("", 443, "pin_mismatch", 0), true, hsts},
      {temporary("a.example", 443, "unknown", 60), true, hsts},
      {temporary("", 443, "PIN_MISMATCH", 0), false, pin},
      {temporary("a.example", 443, "Pin_Mismatch", 60), false, pin},
      // Blanks around the word do not make a pin mismatch bypassable.
      {temporary("a.example", 443, " pin_mismatch\t", 60), false, pin},
      {temporary("...", 443, "", 0), false, no_host},
      {temporary(" .. \t", 443, "unknown", 60), false, no_host},
      // A host, alone: not an address, a path, user information or a port.
      {temporary("https://bank.example/", 443, "unknown", 60), false, not_a_host},
      {temporary("bank.example/login", 443, "unknown", 60), false, not_a_host},
      {temporary("u@bank.example", 443, "unknown", 60), false, not_a_host},
      {temporary("bank.example:8443", 443, "unknown", 60), false, not_a_host},
      {temporary("bank example", 443, "", 0), false, not_a_host},
      {temporary(std::string(254, 'a') + "...", 443, "unknown", 60), false, too_long},
      {temporary(std::string(1 << 20, 'a'), 443, "unknown", 60), false, too_long},
      {temporary("a.example", 443, " \u2003 ", 0), false, no_kind},
      {temporary("a.example", 443, "unknown", 0), false, seven_days},
      {temporary("a.example", 443, "unknown", -5), false, seven_days},
      {temporary("a.example", 443, "unknown", 604'801), false, seven_days},
      {temporary("a.example", 443, "unknown", std::numeric_limits<std::int64_t>::min()), false,
       seven_days},
      {{"a.example", 443, "unknown", 86'401, ExceptionScope::Session}, false, one_day},
      {{"a.example", 443, "unknown", 0, ExceptionScope::Session}, false, one_day},
  };
  // Each refusal carries the same code, severity and advice with no diagnostics, and the earlier
  // grant stays the only entry.
  for (const Case& c : cases) {
    auto result = grant(c.request, c.hsts);
    ASSERT_FALSE(result.ok()) << c.message;
    EXPECT_EQ(result.error().code, ErrorCode::CertificateInvalid);
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().severity, Severity::Error);
    EXPECT_FALSE(result.error().retryable);
    EXPECT_EQ(result.error().recommended_action,
              "Do not continue unless you understand the risk. Verify the certificate details "
              "shown.");
    EXPECT_TRUE(result.error().diagnostics.empty());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].host, "kept.example");
  }
}

// Every kind of host is stored in its normalized form and found again; any
// other text is refused with the one message for texts that are no host and
// never found, whatever the list holds.
TEST_F(CertificateExceptionsTest, OnlyHostsAreStoredAndFound) {
  const std::string not_a_host =
      "A certificate exception needs a host name alone, without a scheme, user name, port or "
      "path.";
  struct Case {
    std::string host;
    // Holds the expected normalized host.
    std::optional<std::string> stored;  // nothing: refused
  } cases[] = {
      {"b\u00fccher.de", "b\u00fccher.de"},
      {" My_Host.LAN. ", "my_host.lan"},
      {"10.0.0.1", "10.0.0.1"},
      {"[2001:DB8::1]", "[2001:db8::1]"},
      {"bank.example\\login", std::nullopt},
      {"[bank.example:443]", std::nullopt},
      {"[", std::nullopt},
      {"]", std::nullopt},
      {"[]", std::nullopt},
      {"*.bank.example", std::nullopt},
      {"bank.example,evil", std::nullopt},
      {"bank.example;x", std::nullopt},
      {"bank.example|x", std::nullopt},
      {"\"bank.example\"", std::nullopt},
      {std::string("bank.example\0", 13), std::nullopt},
      {"999.1.1.1", std::nullopt},
      {"a..b", std::nullopt},
  };
  // The refused texts are a backslash path, a port inside brackets, lone or empty brackets, a
  // wildcard, list separators, quotes, an embedded NUL (13 bytes with it), an out-of-range dotted
  // number and an empty label. The Unicode name is stored as given.
  for (const Case& c : cases) {
    // Each case starts from an empty list, assigned by move.
    list = CertificateExceptionList();
    auto granted = grant(temporary(c.host, 443, "unknown", 60));
    if (c.stored) {
      ASSERT_TRUE(granted.ok()) << c.host;
      EXPECT_EQ(granted->host, *c.stored);
      EXPECT_TRUE(has_certificate_exception(list, c.host, 443, "unknown", kNow)) << c.host;
      continue;
    }
    ASSERT_FALSE(granted.ok()) << c.host;
    EXPECT_EQ(granted.error().message, not_a_host) << c.host;
    EXPECT_EQ(list.size(), 0u) << c.host;
    // Not even an entry under that very text would be found.
    list.replace({normalize_host(c.host), 443, "unknown", kNow, kNow + 60, ExceptionScope::Temporary});
    EXPECT_FALSE(has_certificate_exception(list, c.host, 443, "unknown", kNow)) << c.host;
  }
}

TEST_F(CertificateExceptionsTest, DurationLimitsAreInclusive) {
  // Each grant uses its own port so none replaces another. Both ends of each range are accepted,
  // and all four entries stay.
  EXPECT_TRUE(grant(temporary("a.example", 1, "k", 1)).ok());
  EXPECT_TRUE(grant(temporary("a.example", 2, "k", 604'800)).ok());
  EXPECT_TRUE(grant({"a.example", 3, "k", 86'400, ExceptionScope::Session}).ok());
  auto session = grant({"a.example", 4, "k", 1, ExceptionScope::Session});
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(session->scope, ExceptionScope::Session);
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(CertificateExceptionsTest, RegrantReplacesAndMovesToTheEnd) {
  ASSERT_TRUE(grant(temporary("a.example", 443, "unknown", 60)).ok());
  ASSERT_TRUE(grant(temporary("a.example", 8443, "unknown", 60)).ok());
  ASSERT_TRUE(grant(temporary("a.example", 443, "other", 60)).ok());
  // This request normalizes to the key of the first grant. It removes that entry and appends a new
  // one with granted_at kNow + 10 and expires_at kNow + 10 + 120.
  ASSERT_TRUE(grant_certificate_exception(list, temporary("A.EXAMPLE.", 443, " unknown ", 120),
                                          kNow + 10, false)
                  .ok());
  ASSERT_EQ(list.size(), 3u);
  // The two untouched entries keep their relative order ahead of the regranted one.
  EXPECT_EQ(list[0].port, 8443);
  EXPECT_EQ(list[1].error_kind, "other");
  EXPECT_EQ(list[2].port, 443);
  EXPECT_EQ(list[2].error_kind, "unknown");
  EXPECT_EQ(list[2].granted_at, kNow + 10);
  EXPECT_EQ(list[2].expires_at, kNow + 130);
}

TEST_F(CertificateExceptionsTest, ExpiryIsExclusiveAndExpiredEntriesStay) {
  ASSERT_TRUE(grant(temporary("a.example", 443, "unknown", 100)).ok());
  EXPECT_TRUE(has_certificate_exception(list, "a.example", 443, "unknown", kNow));
  EXPECT_TRUE(has_certificate_exception(list, "a.example", 443, "unknown", kNow + 99));
  // Granted for 100 seconds at kNow, the exception expires at kNow + 100 and is no longer live at
  // that very second.
  EXPECT_FALSE(has_certificate_exception(list, "a.example", 443, "unknown", kNow + 100));
  EXPECT_EQ(list.size(), 1u);
  // A new grant after expiry replaces the stale one.
  ASSERT_TRUE(grant_certificate_exception(list, temporary("a.example", 443, "unknown", 100),
                                          kNow + 200, false)
                  .ok());
  // Same key, so the stale entry is replaced rather than joined by a second one.
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(has_certificate_exception(list, "a.example", 443, "unknown", kNow + 250));
}

// The list keeps one exception per host, port and error kind in the order of
// their latest grants, and a check finds exactly the live one; checked
// against a plain list over many interleaved grants.
TEST_F(CertificateExceptionsTest, IndexAgreesWithAPlainListOverManyGrants) {
  // model is a plain vector updated the same way as the list: drop any entry with the granted key,
  // then append.
  std::vector<CertificateException> model;
  for (int i = 0; i < 3000; ++i) {
    // Because 7 and 23 share no factor, i * 7 % 23 visits h0 to h22. With three ports and two
    // kinds that makes at most 138 keys, so most grants replace an entry.
    const ExceptionRequest request = temporary("h" + std::to_string(i * 7 % 23) + ".example",
                                               static_cast<std::uint16_t>(443 + i % 3),
                                               i % 5 == 0 ? "expired" : "unknown", 1 + i % 50);
    auto granted = grant_certificate_exception(list, request, kNow + i, false);
    ASSERT_TRUE(granted.ok());
    std::erase_if(model, [&](const CertificateException& e) {
      return e.host == granted->host && e.port == granted->port &&
             e.error_kind == granted->error_kind;
    });
    model.push_back(*granted);
  }
  ASSERT_EQ(list.size(), model.size());
  std::size_t position = 0;
  for (const CertificateException& e : list) {
    EXPECT_EQ(e.host, model[position].host);
    EXPECT_EQ(e.port, model[position].port);
    EXPECT_EQ(e.error_kind, model[position].error_kind);
    EXPECT_EQ(e.granted_at, model[position].granted_at);
    ++position;
  }
  // Grant i expires at kNow + i + 1 + i % 50, so only late grants are still live; for example, i =
  // 2999 gives kNow + 3049.
  const UnixSeconds later = kNow + 3000;
  // h23, ports 442 and 446 and the kind "other" were never granted, so these queries must report
  // no exception.
  for (int h = 0; h < 24; ++h) {
    for (std::uint16_t port = 442; port <= 446; ++port) {
      for (const char* kind : {"unknown", "expired", "other"}) {
        const std::string host = "h" + std::to_string(h) + ".example";
        const bool expected = std::any_of(model.begin(), model.end(), [&](const auto& e) {
          return e.host == host && e.port == port && e.error_kind == kind && later < e.expires_at;
        });
        EXPECT_EQ(has_certificate_exception(list, host, port, kind, later), expected)
            << host << ":" << port << " " << kind;
      }
    }
  }
}

TEST_F(CertificateExceptionsTest, ExpiryTimeSaturates) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // kMax - 5 + 604'800 does not fit in int64, so the expiry is clamped to the largest value.
  auto granted = grant_certificate_exception(list, temporary("a.example", 443, "k", 604'800),
                                             kMax - 5, false);
  ASSERT_TRUE(granted.ok());
  EXPECT_EQ(granted->expires_at, kMax);
}

TEST(ExceptionScopeName, WireTexts) {
  EXPECT_EQ(exception_scope_name(ExceptionScope::Session), "session");
  EXPECT_EQ(exception_scope_name(ExceptionScope::Temporary), "temporary");
}

}  // namespace
}  // namespace tessary::certificates
