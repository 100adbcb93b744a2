// The one error value of the core. Every failure that leaves a component is a
// CoreError; its severity, retry flag and recommended action always follow
// from its code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/expected.h"

namespace tessary {

enum class ErrorCode : std::uint8_t {
  ProfileLocked = 0,
  NavigationBlocked,
  InvalidUrl,
  CertificateInvalid,
  HttpsRequired,
  DnsUnavailable,
  DnsPolicyViolation,
  ProxyUnavailable,
  PermissionDenied,
  TrackerBlocked,
  DownloadBlocked,
  UnsafeFileType,
  ArchiveUnsafe,
  ExtensionDenied,
  NativeMessagingDenied,
  UpdateSignatureInvalid,
  BackupIntegrityFailed,
  OperationCancelled,
  StorageFailure,
  CryptoFailure,
  FilterListRejected,
  ProtocolViolation,
  VeskLinkRejected,
  IntegrationUnavailable,
  Internal,
};
inline constexpr int kErrorCodeCount = 25;

enum class Severity : std::uint8_t { Info = 0, Warning, Error, Critical };

struct CoreError {
  ErrorCode code = ErrorCode::Internal;
  std::string message;
  Severity severity = Severity::Critical;
  bool retryable = false;
  std::string recommended_action;
  std::string correlation_id;
  // Keys in ascending byte order, each once; every value already redacted.
  std::map<std::string, std::string> diagnostics;
};

template <class T>
using Result = Expected<T, CoreError>;

// Builds an error with the defaults of `code` and a fresh correlation id.
CoreError core_error_new(ErrorCode code, std::string_view message);
// Sets the "cause" diagnostic (redacted), replacing an earlier cause.
CoreError with_cause(CoreError error, std::string_view cause);
// Sets one diagnostic (value redacted, key kept as given).
CoreError with_diagnostic(CoreError error, std::string_view key, std::string_view value);
// Sets one diagnostic (value redacted) unless the error already has one under
// `key`: what the failing step itself named stays, a caller adds what only
// it knows (the file an operation was working on).
CoreError with_diagnostic_unless_set(CoreError error, std::string_view key, std::string_view value);
// ProfileLocked, "This profile is locked.".
CoreError profile_locked_error();
// The id that ties an error to its log lines: a random version-4 UUID.
std::string new_correlation_id();

std::string_view error_code_name(ErrorCode code);
std::string_view severity_name(Severity severity);
// "[Code] message": the form used in log lines.
std::string core_error_display(const CoreError& error);

}  // namespace tessary
