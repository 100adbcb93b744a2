#include "certificates/certificate_store.h"

namespace tessary::certificates {

std::string_view exception_scope_name(ExceptionScope scope) {
  return scope == ExceptionScope::Session ? "session" : "temporary";
}

std::string_view pin_type_name(PinType type) {
  switch (type) {
    case PinType::SpkiSha256:
      return "spki_sha256";
    case PinType::CertSha256Fingerprint:
      return "cert_sha256_fingerprint";
    case PinType::CaSpkiSha256:
      return "ca_spki_sha256";
  }
  return "spki_sha256";
}

}  // namespace tessary::certificates
