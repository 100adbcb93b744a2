/*
 * Grants and looks up time-limited exceptions that let a certificate error on one host, port and
 * error kind be bypassed. grant_certificate_exception refuses HSTS sites, pin mismatches, bad
 * hosts, missing error kinds and lifetimes outside the scope's limit, then stores the normalized
 * host and trimmed kind in the list in place of any earlier entry. has_certificate_exception
 * normalizes its host the same way and matches an entry only before its expiry. Each refusal is a
 * CertificateInvalid error from certificate_exception_error.
 */
#include "certificates/certificate_exceptions.h"

#include <algorithm>
#include <limits>
#include <string>

#include "certificates/host_normalize.h"
#include "common/ascii.h"
#include "common/text.h"

namespace tessary::certificates {
namespace {

// Overflow needs both operands of one sign, so b's sign picks the bound: a time near the maximum
// plus a week clamps to the maximum instead of wrapping negative and expiring at once.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

}  // namespace

CoreError certificate_exception_error(std::string_view message) {
  return core_error_new(ErrorCode::CertificateInvalid, message);
}

Result<CertificateException> grant_certificate_exception(
    CertificateExceptionList& exceptions, const ExceptionRequest& request,
    UnixSeconds now, bool hsts) {
  // HSTS is refused before any input is validated, whatever the rest of the request holds.
  if (hsts) {
    return certificate_exception_error(
        "This site uses HSTS, so its certificate errors cannot be bypassed. No exception was "
        "created.");
  }
  // A pin mismatch must never become bypassable. The kind is stored trimmed,
  // so it is judged trimmed too: " pin_mismatch" would otherwise slip past
  // this check and be stored as "pin_mismatch".
  const std::string_view error_kind = trim_unicode_white_space(request.error_kind);
  if (ascii_iequals(error_kind, "pin_mismatch")) {
    return certificate_exception_error(
        "This site does not match a certificate pin you saved, so it cannot be bypassed. Remove "
        "the pin first if it is no longer correct.");
  }
  // A host that normalizes to empty is reported as missing, not as malformed.
  std::string host = normalize_host(request.host);
  if (host.empty()) return certificate_exception_error("A certificate exception needs a host.");
  switch (host_shape(host)) {
    case HostShape::Host: break;
    case HostShape::TooLong:
      return certificate_exception_error(
          "A certificate exception's host can be at most 253 bytes long.");
    case HostShape::NotAHost:
      return certificate_exception_error(
          "A certificate exception needs a host name alone, without a scheme, user name, port or "
          "path.");
  }
  if (error_kind.empty()) {
    return certificate_exception_error("A certificate exception needs the error it covers.");
  }
  const bool session = request.scope == ExceptionScope::Session;
  const std::int64_t limit = session ? kSessionExceptionMaxSeconds : kTemporaryExceptionMaxSeconds;
  // The lifetime must lie in 1..limit; zero or negative seconds are refused with the same message
  // as an over-long one.
  if (request.seconds < 1 || request.seconds > limit) {
    return certificate_exception_error(session
                                           ? "A certificate exception can last at most 1 days."
                                           : "A certificate exception can last at most 7 days.");
  }

  CertificateException granted{
      .host = std::move(host),
      .port = request.port,
      .error_kind = std::string(error_kind),
      .granted_at = now,
      .expires_at = saturating_add(now, request.seconds),
      .scope = request.scope,
  };
  // The returned value is this same grant, so callers see the normalized host and trimmed kind
  // that were stored.
  exceptions.replace(granted);
  return granted;
}

bool has_certificate_exception(const CertificateExceptionList& exceptions,
                               std::string_view host, std::uint16_t port,
                               std::string_view error_kind, UnixSeconds now) {
  // Normalizing the same way as at grant time lets differently written forms of one host find its
  // entry.
  const std::string normalized = normalize_host(host);
  // No grant stores a text that is not a host.
  if (host_shape(normalized) != HostShape::Host) return false;
  // Each host, port and error kind has at most one exception.
  const CertificateException* found = exceptions.find(normalized, port, error_kind);
  // The expiry is exclusive: granted at 1000 for 60 seconds, expires_at is 1060 and the exception
  // holds only while now is below 1060.
  return found != nullptr && now < found->expires_at;
}

}  // namespace tessary::certificates
