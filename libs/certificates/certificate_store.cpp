/*
 * Implements the enum names and the indexed exception list. The list keeps each exception as a
 * std::list node in grant order. A std::map keyed by views of each node's host, port and error
 * kind points to that node, so find and replace cost a logarithmic number of comparisons.
 */
#include "certificates/certificate_store.h"

#include <iterator>

namespace tessary::certificates {

std::string_view exception_scope_name(ExceptionScope scope) {
  return scope == ExceptionScope::Session ? "session" : "temporary";
}

const CertificateException& CertificateExceptionList::operator[](std::size_t position) const {
  // Steps position nodes forward from the oldest, so index 0 is the oldest exception held.
  return *std::next(in_grant_order_.begin(), static_cast<std::ptrdiff_t>(position));
}

const CertificateException* CertificateExceptionList::find(std::string_view host,
                                                           std::uint16_t port,
                                                           std::string_view error_kind) const {
  auto found = index_.find(Key{host, port, error_kind});
  return found == index_.end() ? nullptr : &*found->second;
}

void CertificateExceptionList::replace(CertificateException exception) {
  if (auto found = index_.find(Key{exception.host, exception.port, exception.error_kind});
      found != index_.end()) {
    const auto node = found->second;
    index_.erase(found);  // before the node whose texts its key views
    in_grant_order_.erase(node);
  }
  in_grant_order_.push_back(std::move(exception));
  const auto node = std::prev(in_grant_order_.end());
  // The key views the strings inside the new list node, not the moved-from argument, so its views
  // stay valid while the node lives.
  index_.emplace(Key{node->host, node->port, node->error_kind}, node);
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
  // Reached only for a value outside the three enumerators, which gets the first name.
  return "spki_sha256";
}

}  // namespace tessary::certificates
