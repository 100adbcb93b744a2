// A profile session's certificate state: the user's time-limited exceptions
// for certificate errors, saved certificate pins, and the log of pin
// evaluations. It lives in memory only and is dropped with the session.
//
// The store has no lock of its own: it is reached through the session while
// the caller holds the profiles mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::certificates {

// Times are whole seconds since the Unix epoch.
using UnixSeconds = std::int64_t;

enum class ExceptionScope : std::uint8_t {
  Session = 0,    // lasts at most one day
  Temporary = 1,  // lasts at most seven days
};

// "session" or "temporary".
std::string_view exception_scope_name(ExceptionScope scope);

struct CertificateException {
  std::string host;        // normalized (normalize_host)
  std::uint16_t port = 0;
  std::string error_kind;  // trimmed, never empty; an opaque label of the caller
  UnixSeconds granted_at = 0;
  UnixSeconds expires_at = 0;
  ExceptionScope scope = ExceptionScope::Temporary;
};

// What a caller asks to be granted; host and error kind as given.
struct ExceptionRequest {
  std::string host;
  std::uint16_t port = 0;
  std::string error_kind;
  std::int64_t seconds = 0;
  ExceptionScope scope = ExceptionScope::Temporary;
};

enum class PinType : std::uint8_t {
  SpkiSha256 = 0,             // digest of the leaf certificate's public key
  CertSha256Fingerprint = 1,  // digest of the leaf certificate
  CaSpkiSha256 = 2,           // digest of a chain certificate's public key
};

// "spki_sha256", "cert_sha256_fingerprint" or "ca_spki_sha256".
std::string_view pin_type_name(PinType type);

struct CertificatePin {
  std::string id;
  // An exact host, or "*." and a domain for every host below that domain.
  std::string host_pattern;
  PinType pin_type = PinType::SpkiSha256;
  std::string value_b64;  // standard Base64 of the expected SHA-256 digest
  UnixSeconds created_at = 0;
  std::optional<UnixSeconds> expires_at;  // absent: never expires
  std::optional<std::string> note;

  friend bool operator==(const CertificatePin&, const CertificatePin&) = default;
};

enum class PinEventOutcome : std::uint8_t {
  Matched = 2,
  Violation = 3,
  PinExpired = 4,
};

struct PinEvent {
  std::string host;
  UnixSeconds at = 0;
  PinEventOutcome outcome = PinEventOutcome::Matched;

  friend bool operator==(const PinEvent&, const PinEvent&) = default;
};

// The granted exceptions in the order they were granted, at most one for each
// host, port and error kind, with an index by those three so that finding or
// replacing one costs the same however many are held.
class CertificateExceptionList {
 public:
  using const_iterator = std::list<CertificateException>::const_iterator;

  CertificateExceptionList() = default;
  // Moving keeps the index: it refers to list nodes, which move with the list.
  CertificateExceptionList(CertificateExceptionList&&) noexcept = default;
  CertificateExceptionList& operator=(CertificateExceptionList&&) noexcept = default;
  CertificateExceptionList(const CertificateExceptionList&) = delete;
  CertificateExceptionList& operator=(const CertificateExceptionList&) = delete;

  const_iterator begin() const { return in_grant_order_.begin(); }
  const_iterator end() const { return in_grant_order_.end(); }
  std::size_t size() const { return in_grant_order_.size(); }
  bool empty() const { return in_grant_order_.empty(); }
  // The exception granted `position`-th among those held; walks the list, so
  // it is meant for inspection, not for loops.
  const CertificateException& operator[](std::size_t position) const;

  // The exception of exactly this host, port and error kind, expired or not.
  const CertificateException* find(std::string_view host, std::uint16_t port,
                                   std::string_view error_kind) const;
  // Removes the exception of the same host, port and error kind, if any, and
  // appends `exception` as the newest.
  void replace(CertificateException exception);

 private:
  // Views of the host and error kind of the node that the index points to.
  struct Key {
    std::string_view host;
    std::uint16_t port;
    std::string_view error_kind;
    friend auto operator<=>(const Key&, const Key&) = default;
  };

  std::list<CertificateException> in_grant_order_;
  // A tree, not a hash table: its cost cannot be driven up by hosts chosen
  // to collide.
  std::map<Key, std::list<CertificateException>::iterator> index_;
};

struct CertificateStore {
  std::vector<CertificatePin> pins;            // in the order they were added
  std::vector<PinEvent> pin_events;            // appended by pin evaluation
  CertificateExceptionList exceptions;         // in the order they were granted
};

}  // namespace tessary::certificates
