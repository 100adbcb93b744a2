/*
 * Builds CoreError values from a table of defaults for each code: a display name, a severity, a
 * retry flag and a recommended action. Callers can attach redacted diagnostics. core_error_new
 * copies the table row for its code and adds a fresh correlation id. The with_* helpers take the
 * error by value and return it changed, so calls can be chained. error_code_name reads from the
 * same table.
 */
#include "common/error.h"

#include <array>

#include "common/random.h"
#include "common/redact.h"

namespace tessary {
namespace {

// One row of kDefaults: the name shown in logs, plus the severity, retry flag and action that
// every error of that code starts with.
struct CodeDefaults {
  std::string_view name;
  Severity severity;
  bool retryable;
  std::string_view action;
};

// Indexed by ErrorCode. NavigationBlocked has no defaults of its own and is
// never raised; it borrows the plain "warning, not retryable" shape.
constexpr std::array<CodeDefaults, kErrorCodeCount> kDefaults = {{
    {"ProfileLocked", Severity::Warning, false, "Unlock the profile to continue."},
    {"NavigationBlocked", Severity::Warning, false, "Check the address and try again."},
    {"InvalidUrl", Severity::Warning, false, "Check the address and try again."},
    {"CertificateInvalid", Severity::Error, false,
     "Do not continue unless you understand the risk. Verify the certificate details shown."},
    {"HttpsRequired", Severity::Warning, false,
     "This site offers no secure connection. Leave it, or allow an HTTP exception for this site "
     "only."},
    {"DnsUnavailable", Severity::Error, true,
     "Check your network, or review the resolver configured in DNS settings."},
    {"DnsPolicyViolation", Severity::Error, false,
     "Encrypted DNS is required by this profile and was unavailable. Fix the resolver or relax "
     "the policy deliberately."},
    {"ProxyUnavailable", Severity::Error, true,
     "Check that the proxy is running and reachable on the configured address."},
    {"PermissionDenied", Severity::Warning, false,
     "Grant the permission from the site's permission panel if you want to allow it."},
    {"TrackerBlocked", Severity::Info, false,
     "No action needed. Allow this tracker for the site only if the page is broken."},
    {"DownloadBlocked", Severity::Warning, false,
     "This download was refused by policy. Change the download policy if you trust the source."},
    {"UnsafeFileType", Severity::Warning, false,
     "Confirm you trust the source before keeping this file."},
    {"ArchiveUnsafe", Severity::Error, false,
     "Do not extract this archive. Inspect its contents list first."},
    {"ExtensionDenied", Severity::Warning, false,
     "Extensions are restricted by the current policy."},
    {"NativeMessagingDenied", Severity::Error, false,
     "Approve the native application explicitly in native messaging settings."},
    {"UpdateSignatureInvalid", Severity::Critical, false,
     "Do not install this update. Re-download from the official channel and report the "
     "failure."},
    {"BackupIntegrityFailed", Severity::Critical, false,
     "Do not restore this backup. It has been altered or truncated."},
    {"OperationCancelled", Severity::Info, false, "No action needed."},
    {"StorageFailure", Severity::Error, true,
     "Check available disk space and file permissions for the profile directory."},
    {"CryptoFailure", Severity::Critical, false,
     "The data could not be decrypted. Check you unlocked the correct profile."},
    {"FilterListRejected", Severity::Warning, false,
     "Remove or replace the filter list. Check its source and size."},
    {"ProtocolViolation", Severity::Critical, false,
     "Restart Tessary. If this repeats, report it with the correlation id."},
    {"VeskLinkRejected", Severity::Error, false,
     "This link failed validation and was not opened."},
    {"IntegrationUnavailable", Severity::Error, false,
     "Configure or start the integration, or disable it in settings."},
    {"Internal", Severity::Critical, false, "Report this with the correlation id shown."},
}};

// Indexes by the enum's numeric value, so the rows must stay in the enum's declaration order. The
// precondition is that code is one of the declared enumerators.
const CodeDefaults& defaults_of(ErrorCode code) {
  return kDefaults[static_cast<std::size_t>(code)];
}

}  // namespace

std::string new_correlation_id() { return new_random_uuid(); }

// For example, ErrorCode::DnsUnavailable (value 5) takes row 5 and gets Severity::Error, retryable
// true and the resolver action. Diagnostics start empty.
CoreError core_error_new(ErrorCode code, std::string_view message) {
  const CodeDefaults& d = defaults_of(code);
  CoreError e;
  e.code = code;
  e.message = std::string(message);
  e.severity = d.severity;
  e.retryable = d.retryable;
  e.recommended_action = std::string(d.action);
  e.correlation_id = new_correlation_id();
  return e;
}

// Goes through with_diagnostic under the key "cause", so a second call replaces the first cause
// instead of adding another.
CoreError with_cause(CoreError error, std::string_view cause) {
  return with_diagnostic(std::move(error), "cause", cause);
}

CoreError with_diagnostic(CoreError error, std::string_view key, std::string_view value) {
  // operator[] inserts or overwrites, so the last value set for a key wins. Only the value is
  // passed through redact_for_diagnostics; the key is stored as given.
  error.diagnostics[std::string(key)] = redact_for_diagnostics(value);
  return error;
}

CoreError with_diagnostic_unless_set(CoreError error, std::string_view key, std::string_view value) {
  // When the key is already present, the error comes back unchanged and the new value is never
  // redacted or stored.
  if (error.diagnostics.contains(std::string(key))) return error;
  return with_diagnostic(std::move(error), key, value);
}

CoreError profile_locked_error() {
  return core_error_new(ErrorCode::ProfileLocked, "This profile is locked.");
}

std::string_view error_code_name(ErrorCode code) { return defaults_of(code).name; }

std::string_view severity_name(Severity severity) {
  switch (severity) {
    case Severity::Info: return "info";
    case Severity::Warning: return "warning";
    case Severity::Error: return "error";
    case Severity::Critical: return "critical";
  }
  // The switch names all four enumerators. This return handles any other value, such as one cast
  // from 7, by giving it the most severe name.
  return "critical";
}

// For example, the error from profile_locked_error displays as "[ProfileLocked] This profile is
// locked.". Severity, action, correlation id and diagnostics are left out.
std::string core_error_display(const CoreError& error) {
  std::string out = "[";
  out += error_code_name(error.code);
  out += "] ";
  out += error.message;
  return out;
}

}  // namespace tessary
