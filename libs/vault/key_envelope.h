// Key envelopes: a master key sealed under a key-encryption key, with what is
// needed to rebuild that key (the KDF parameters and salt for a passphrase).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vault/crypto_error.h"
#include "vault/kdf.h"
#include "vault/key.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {

enum class EnvelopeType : std::uint8_t {
  Passphrase = 0,
  OsCredential = 1,
  Recovery = 2,
  Device = 3,
  Emergency = 4,
};

// "passphrase", "os_credential", "recovery", "device", "emergency".
std::string_view envelope_type_name(EnvelopeType type);
std::optional<EnvelopeType> envelope_type_from_name(std::string_view name);

struct KeyEnvelope {
  std::string id;  // lower-case hyphenated UUID
  EnvelopeType envelope_type = EnvelopeType::Passphrase;
  std::uint32_t version = 1;
  std::optional<KdfParams> kdf;  // passphrase envelopes only
  Bytes salt;                    // 32 bytes for passphrase envelopes, else empty
  SealedBlob sealed;             // the master key
  std::string created_at;        // RFC 3339, UTC; never parsed

  // The stored object, keys in declared order ("kdf" null when absent).
  json::Value to_json_value() const;
  std::string to_json() const;

  friend bool operator==(const KeyEnvelope&, const KeyEnvelope&) = default;
};

// Seals the master key under a raw key-encryption key. The envelope's
// associated data is ("vault", vault_id), ("envelope", type name).
CryptoResult<KeyEnvelope> create_envelope(std::string_view vault_id, EnvelopeType type,
                                          const Key32& master_key, const Key32& kek);

// Draws a 32-byte salt, derives the key-encryption key from the passphrase
// (`derive_kek`, so the parameters must lie within its floors and
// ceilings) and seals the master key under it.
CryptoResult<KeyEnvelope> create_passphrase_envelope(std::string_view vault_id, EnvelopeType type,
                                                     const Key32& master_key,
                                                     std::string_view passphrase,
                                                     const KdfParams& params);

// Opens the envelope with a raw key-encryption key (any envelope type).
CryptoResult<Key32> open_envelope(const KeyEnvelope& envelope, std::string_view vault_id,
                                  const Key32& kek);

// Derives the key-encryption key from the passphrase with the envelope's own
// parameters and salt (`derive_kek`, floors and ceilings included), then
// opens it. Envelopes without `kdf` are refused.
CryptoResult<Key32> unlock_envelope(const KeyEnvelope& envelope, std::string_view vault_id,
                                    std::string_view passphrase);

// The current time as the envelope's `created_at` text.
std::string now_rfc3339();

}  // namespace tessary::vault
