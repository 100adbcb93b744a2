/*
 * Seals and opens a vault's master key under a key-encryption key, and writes envelopes out as
 * JSON. Both creation paths end in seal_master_key, whose associated data names the vault and the
 * envelope type, so the same two values must be given again to open it. The passphrase path draws
 * a salt and derives the key with derive_kek, then records the parameters and salt so that
 * unlock_envelope can rebuild that key for open_envelope.
 */
#include "vault/key_envelope.h"

#include <array>

#include "common/base64.h"
#include "common/error.h"
#include "common/name_table.h"
#include "common/random.h"
#include "common/time.h"
#include "vault/internal.h"

namespace tessary::vault {
namespace {

// Indexed by the EnvelopeType value, so the order here must match the enumerators 0 to 4.
constexpr std::array<std::string_view, 5> kEnvelopeNames = {"passphrase", "os_credential",
                                                            "recovery", "device", "emergency"};

Bytes envelope_associated_data(std::string_view vault_id, EnvelopeType type) {
  return build_associated_data({{"vault", vault_id}, {"envelope", envelope_type_name(type)}});
}

// Steps shared by both ways of making an envelope.
CryptoResult<KeyEnvelope> seal_master_key(std::string_view vault_id, EnvelopeType type,
                                          const Key32& master_key, const Key32& kek) {
  Bytes ad = envelope_associated_data(vault_id, type);
  TRY_ASSIGN(SealedBlob sealed, seal(kek, ad, master_key.span()));
  KeyEnvelope envelope;
  envelope.id = new_random_uuid();
  envelope.envelope_type = type;
  envelope.version = 1;
  envelope.sealed = std::move(sealed);
  envelope.created_at = now_rfc3339();
  return envelope;
}

}  // namespace

std::string_view envelope_type_name(EnvelopeType type) {
  // The type must be one of the five enumerators; the cast indexes kEnvelopeNames directly.
  return kEnvelopeNames[static_cast<std::size_t>(type)];
}

std::optional<EnvelopeType> envelope_type_from_name(std::string_view name) {
  return enum_from_name<EnvelopeType>(kEnvelopeNames, name);
}

json::Value KeyEnvelope::to_json_value() const {
  json::Object o;
  o.append("id", json::Value(id));
  o.append("envelope_type", json::Value(envelope_type_name(envelope_type)));
  o.append("version", json::Value(static_cast<std::uint64_t>(version)));
  // An absent kdf is written as null rather than left out, so every envelope carries the same
  // keys.
  if (kdf) {
    json::Object k;
    k.append("algorithm", json::Value(kdf->algorithm));
    k.append("version", json::Value(static_cast<std::uint64_t>(kdf->version)));
    k.append("m_cost_kib", json::Value(static_cast<std::uint64_t>(kdf->m_cost_kib)));
    k.append("t_cost", json::Value(static_cast<std::uint64_t>(kdf->t_cost)));
    k.append("parallelism", json::Value(static_cast<std::uint64_t>(kdf->parallelism)));
    o.append("kdf", json::Value(std::move(k)));
  } else {
    o.append("kdf", json::Value());
  }
  o.append("salt", json::Value(encode_base64(salt)));
  o.append("sealed", sealed.to_json_value());
  o.append("created_at", json::Value(created_at));
  return json::Value(std::move(o));
}

std::string KeyEnvelope::to_json() const {
  return json::to_string(to_json_value(), json::KeyOrder::AsStored);
}

CryptoResult<KeyEnvelope> create_envelope(std::string_view vault_id, EnvelopeType type,
                                          const Key32& master_key, const Key32& kek) {
  return seal_master_key(vault_id, type, master_key, kek);
}

CryptoResult<KeyEnvelope> create_passphrase_envelope(std::string_view vault_id, EnvelopeType type,
                                                     const Key32& master_key,
                                                     std::string_view passphrase,
                                                     const KdfParams& params) {
  // A fresh salt for each envelope, so the same passphrase gives a different key-encryption key
  // each time.
  Bytes salt(kSaltSize);
  fill_random(salt.data(), salt.size(), "Error: ");
  TRY_ASSIGN(Key32 kek, derive_kek(passphrase, salt, params));
  // `kek` wipes itself on both paths below.
  TRY_ASSIGN(KeyEnvelope envelope, seal_master_key(vault_id, type, master_key, kek));
  // The parameters and salt are attached only after sealing succeeds; the associated data does not
  // cover them.
  envelope.kdf = params;
  envelope.salt = std::move(salt);
  return envelope;
}

CryptoResult<Key32> open_envelope(const KeyEnvelope& envelope, std::string_view vault_id,
                                  const Key32& kek) {
  Bytes ad = envelope_associated_data(vault_id, envelope.envelope_type);
  TRY(internal::check_sealed_shape(envelope.sealed));
  // check_sealed_shape has already refused a ciphertext shorter than its tag, so this cannot go
  // below zero.
  std::size_t plain_size = envelope.sealed.ct.size() - kTagSize;
  // Only a 32-byte plaintext becomes a key; a 48-byte ciphertext, for example, leaves 32 and opens
  // straight into master_key.
  if (plain_size == Key32::kSize) {
    Key32 master_key;
    TRY(internal::open_into(kek, ad, envelope.sealed, master_key.span()));
    return master_key;
  }
  // Authenticate first, so that a wrong key still reads as Decryption; the
  // opened bytes are wiped when `plain` goes away.
  SecretBytes plain(plain_size);
  TRY(internal::open_into(kek, ad, envelope.sealed, plain.span()));
  // Reached only after authentication passed, so a correctly keyed envelope of the wrong length
  // reports InvalidFormat rather than Decryption.
  return CryptoError::invalid_format("master key length");
}

CryptoResult<Key32> unlock_envelope(const KeyEnvelope& envelope, std::string_view vault_id,
                                    std::string_view passphrase) {
  // Checked before deriving, so an envelope without parameters is refused without running
  // Argon2id.
  if (!envelope.kdf) return CryptoError::invalid_format("envelope missing KDF params");
  TRY_ASSIGN(Key32 kek, derive_kek(passphrase, envelope.salt, *envelope.kdf));
  return open_envelope(envelope, vault_id, kek);
}

std::string now_rfc3339() {
  // The text has a four-digit year; a clock outside 0000-9999 is held at the
  // nearest end of that range rather than written malformed.
  constexpr std::int64_t kFirst = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
  UtcDateTime now = utc_now();
  // A clock at -70000000000 seconds, for example, is written as the first second of year 0000.
  if (now.seconds < kFirst) now = {kFirst, 0};
  // The upper clamp also sets the last nanosecond, so the time becomes the latest instant the text
  // can show.
  if (now.seconds > kLast) now = {kLast, 999999999};
  return format_rfc3339(now);
}

}  // namespace tessary::vault
