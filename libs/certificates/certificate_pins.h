// Evaluation of the certificate digests a connection presented against the
// pins saved for its host.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "certificates/certificate_store.h"

namespace tessary::certificates {

// Standard Base64 of SHA-256 digests; an empty text is a value the caller did
// not supply and matches no pin.
struct PresentedCertificate {
  std::string leaf_spki_sha256_b64;
  std::string leaf_cert_sha256_b64;
  std::vector<std::string> chain_spki_sha256_b64;
};

struct NoPinsForHost {
  friend bool operator==(const NoPinsForHost&, const NoPinsForHost&) = default;
};
struct PinPass {
  std::string matched_pin;  // the id of the pin that matched
  friend bool operator==(const PinPass&, const PinPass&) = default;
};
struct PinViolation {
  std::vector<CertificatePin> expected;  // the pins that were checked, in store order
  std::string host;                      // normalized
  friend bool operator==(const PinViolation&, const PinViolation&) = default;
};
using PinEvaluation = std::variant<NoPinsForHost, PinPass, PinViolation>;

// True when `pattern` covers the normalized `host`: "*." and a domain covers
// every host strictly below that domain, any other pattern only the host
// equal to it.
bool pin_pattern_matches(std::string_view pattern, std::string_view host);

// Checks the presented digests against the live pins for `host`. Exact-host
// pins take precedence over wildcard pins. Appends a PinEvent when an expired
// pin applied, and one for the pass or violation.
PinEvaluation evaluate_certificate_pins(CertificateStore& store, std::string_view host,
                                        const PresentedCertificate& presented, UnixSeconds now);

}  // namespace tessary::certificates
