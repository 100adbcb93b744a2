/*
 * Checks the defaults each ErrorCode gives a CoreError, the version-4 UUID shape and freshness of
 * correlation ids, how diagnostics are replaced and redacted, and the "[Name] message" display.
 */
#include "common/error.h"

#include <gtest/gtest.h>

#include <regex>

namespace tessary {
namespace {

TEST(CoreError, EveryCodeCarriesItsDefaults) {
  struct Row {
    ErrorCode code;
    const char* name;
    Severity severity;
    bool retryable;
  };
  const Row rows[] = {
      {ErrorCode::ProfileLocked, "ProfileLocked", Severity::Warning, false},
      {ErrorCode::InvalidUrl, "InvalidUrl", Severity::Warning, false},
      {ErrorCode::DnsUnavailable, "DnsUnavailable", Severity::Error, true},
      {ErrorCode::ProxyUnavailable, "ProxyUnavailable", Severity::Error, true},
      {ErrorCode::TrackerBlocked, "TrackerBlocked", Severity::Info, false},
      {ErrorCode::UpdateSignatureInvalid, "UpdateSignatureInvalid", Severity::Critical, false},
      {ErrorCode::StorageFailure, "StorageFailure", Severity::Error, true},
      {ErrorCode::CryptoFailure, "CryptoFailure", Severity::Critical, false},
      {ErrorCode::ProtocolViolation, "ProtocolViolation", Severity::Critical, false},
      {ErrorCode::Internal, "Internal", Severity::Critical, false},
  };
  for (const auto& r : rows) {
    CoreError e = core_error_new(r.code, "m");
    EXPECT_EQ(error_code_name(r.code), r.name);
    EXPECT_EQ(e.severity, r.severity) << r.name;
    EXPECT_EQ(e.retryable, r.retryable) << r.name;
    EXPECT_FALSE(e.recommended_action.empty()) << r.name;
    EXPECT_TRUE(e.diagnostics.empty());
  }
  int retryable = 0;
  // Casting every index below kErrorCodeCount counts the retryable codes across the whole enum, so
  // no code besides the three rows marked retryable may be retryable.
  for (int i = 0; i < kErrorCodeCount; ++i)
    retryable += core_error_new(static_cast<ErrorCode>(i), "m").retryable;
  EXPECT_EQ(retryable, 3);
  EXPECT_EQ(core_error_new(ErrorCode::ProtocolViolation, "x").recommended_action,
            "Restart Tessary. If this repeats, report it with the correlation id.");
}

TEST(CoreError, CorrelationIdsAreFreshVersion4Uuids) {
  // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the RFC 4122
  // variant; all letters must be lowercase.
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::string a = profile_locked_error().correlation_id;
  std::string b = profile_locked_error().correlation_id;
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(a, shape)) << a;
  EXPECT_TRUE(std::regex_match(b, shape)) << b;
}

TEST(CoreError, DiagnosticsReplaceAndRedact) {
  CoreError e = core_error_new(ErrorCode::StorageFailure, "m");
  e = with_cause(std::move(e), "first");
  e = with_cause(std::move(e), "https://user:pw@example.com/a?b#c");
  e = with_diagnostic(std::move(e), "limit", "  7 ");
  e = with_diagnostic(std::move(e), "limit", "8");
  // A second with_cause and a second "limit" replace the earlier values rather than adding
  // entries, which leaves two keys.
  ASSERT_EQ(e.diagnostics.size(), 2u);
  // The user info is dropped, and "/a?b#c" is replaced by its length of six characters.
  EXPECT_EQ(e.diagnostics["cause"], "https://example.com/[6 chars]");
  EXPECT_EQ(e.diagnostics["limit"], "8");
  // A cause made only of whitespace is stored as an empty string.
  EXPECT_EQ(with_cause(core_error_new(ErrorCode::Internal, "m"), " \t\n").diagnostics["cause"], "");
}

TEST(CoreError, DisplayIsCodeAndMessage) {
  EXPECT_EQ(core_error_display(profile_locked_error()), "[ProfileLocked] This profile is locked.");
}

}  // namespace
}  // namespace tessary
