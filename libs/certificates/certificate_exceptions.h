// Time-limited exceptions that let the user continue past a certificate error
// on one host and port.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "certificates/certificate_store.h"
#include "common/error.h"

namespace tessary::certificates {

inline constexpr std::int64_t kSessionExceptionMaxSeconds = 86'400;
inline constexpr std::int64_t kTemporaryExceptionMaxSeconds = 604'800;

// CertificateInvalid with `message` and the code's defaults; the form of every
// refusal of a grant.
CoreError certificate_exception_error(std::string_view message);

// Checks the request (its host must be one host alone, see host_shape) and
// stores the exception, replacing any earlier one for the same host, port and
// error kind (expired or not). Returns a copy of the stored exception; on
// failure `exceptions` is unchanged.
Result<CertificateException> grant_certificate_exception(
    CertificateExceptionList& exceptions, const ExceptionRequest& request,
    UnixSeconds now, bool hsts);

// True when an exception for the normalized host, the port and exactly this
// error kind (not trimmed) has not yet expired at `now`; never for a text that
// is not one host.
bool has_certificate_exception(const CertificateExceptionList& exceptions,
                               std::string_view host, std::uint16_t port,
                               std::string_view error_kind, UnixSeconds now);

}  // namespace tessary::certificates
