/*
 * Decides whether the certificate digests a connection presented satisfy the pins saved for its
 * host, and logs each decision in the store. evaluate_certificate_pins normalizes the host and
 * keeps the live pins whose pattern covers it. It prefers exact-host pins over wildcard ones and
 * tries the candidates in store order. For each candidate, pin_matches picks the presented field
 * for the pin's type, and presented_matches decodes and compares that field. The stored pin value
 * and the presented value go through the same strict Base64 decoding, so a value that does not
 * decode on either side never matches.
 */
#include "certificates/certificate_pins.h"

#include <sodium.h>

#include <optional>

#include "certificates/host_normalize.h"
#include "common/base64.h"

namespace tessary::certificates {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Strict standard Base64 with padding: no white space, no missing padding,
// no stray bits in a padded group.
std::optional<Bytes> decode_digest(std::string_view text) {
  auto decoded = decode_base64(text);
  if (!decoded.ok()) return std::nullopt;
  return std::move(decoded).value();
}

// Compares a presented value with an expected digest, in constant time when
// the lengths agree. A value that was not supplied or does not decode never
// matches.
bool presented_matches(std::string_view presented_b64, const Bytes& expected) {
  // An empty text means the caller did not supply this digest, so it is refused before any
  // decoding.
  if (presented_b64.empty()) return false;
  std::optional<Bytes> presented = decode_digest(presented_b64);
  // A length mismatch returns early, so only equal lengths reach the constant-time comparison,
  // which reads exactly expected.size() bytes of each buffer.
  if (!presented || presented->size() != expected.size()) return false;
  return sodium_memcmp(presented->data(), expected.data(), expected.size()) == 0;
}

bool pin_matches(const CertificatePin& pin, const Bytes& expected,
                 const PresentedCertificate& presented) {
  switch (pin.pin_type) {
    case PinType::SpkiSha256:
      return presented_matches(presented.leaf_spki_sha256_b64, expected);
    case PinType::CertSha256Fingerprint:
      return presented_matches(presented.leaf_cert_sha256_b64, expected);
    case PinType::CaSpkiSha256: {
      // Every chain entry is compared, so the time taken does not tell which
      // entry matched.
      bool any = false;
      for (const std::string& entry : presented.chain_spki_sha256_b64) {
        any = presented_matches(entry, expected) || any;
      }
      return any;
    }
  }
  // Reached only for a pin_type outside the three enumerators; such a pin never matches.
  return false;
}

bool is_wildcard(std::string_view pattern) {
  return pattern.size() >= 2 && pattern.starts_with("*.");
}

}  // namespace

bool pin_pattern_matches(std::string_view pattern, std::string_view host) {
  if (is_wildcard(pattern)) {
    std::string_view dot_domain = pattern.substr(1);
    return host.size() > dot_domain.size() && host.ends_with(dot_domain);
  }
  return pattern == host;
}

PinEvaluation evaluate_certificate_pins(CertificateStore& store, std::string_view host,
                                        const PresentedCertificate& presented, UnixSeconds now) {
  std::string normalized = normalize_host(host);

  std::vector<const CertificatePin*> exact;
  std::vector<const CertificatePin*> wildcard;
  bool saw_expired = false;
  for (const CertificatePin& pin : store.pins) {
    if (!pin_pattern_matches(pin.host_pattern, normalized)) continue;
    // A pin counts as expired from its expires_at second on. However many expired pins cover the
    // host, they add a single PinExpired event together.
    if (pin.expires_at && now >= *pin.expires_at) {
      saw_expired = true;
      continue;
    }
    (is_wildcard(pin.host_pattern) ? wildcard : exact).push_back(&pin);
  }
  if (saw_expired) store.pin_events.push_back({normalized, now, PinEventOutcome::PinExpired});

  // Any live exact pin leaves the wildcard pins out, even when none of the exact pins matches.
  const std::vector<const CertificatePin*>& candidates = exact.empty() ? wildcard : exact;
  // Without candidates no verdict event is logged; only the PinExpired event above may have been
  // added.
  if (candidates.empty()) return NoPinsForHost{};

  for (const CertificatePin* pin : candidates) {
    std::optional<Bytes> expected = decode_digest(pin->value_b64);
    // A stored value that does not decode is skipped here but is still listed in the violation
    // below.
    if (!expected) continue;
    if (pin_matches(*pin, *expected, presented)) {
      store.pin_events.push_back({normalized, now, PinEventOutcome::Matched});
      return PinPass{pin->id};
    }
  }

  store.pin_events.push_back({normalized, now, PinEventOutcome::Violation});
  PinViolation violation;
  violation.expected.reserve(candidates.size());
  for (const CertificatePin* pin : candidates) violation.expected.push_back(*pin);
  // normalized is moved only after its last use, in the Violation event above.
  violation.host = std::move(normalized);
  return violation;
}

}  // namespace tessary::certificates
