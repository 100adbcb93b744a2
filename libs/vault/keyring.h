// The profile keyring: the vault's face towards the rest of the core.
//
// A keyring is a random master key kept only inside a key envelope. Opened,
// it seals and opens the records of the profile's stores under per-store keys
// and computes keyed URL hashes. Every vault failure leaves here as a
// CryptoFailure `CoreError`.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "vault/crypto_error.h"
#include "vault/kdf.h"
#include "vault/key.h"
#include "vault/key_envelope.h"
#include "vault/store_key.h"

namespace tessary::vault {

class UnlockedKeyring {
 public:
  UnlockedKeyring(std::string profile_id, Key32 master_key)
      : profile_id_(std::move(profile_id)), master_key_(std::move(master_key)) {}

  UnlockedKeyring(UnlockedKeyring&&) noexcept = default;
  UnlockedKeyring& operator=(UnlockedKeyring&&) noexcept = default;

  const std::string& profile_id() const { return profile_id_; }
  const Key32& master_key() const { return master_key_; }

  // The store key of `kind`; the caller wipes it (it wipes itself when it
  // goes away). Never cached.
  StoreKey derive_store_key(StoreKind kind) const;

  // 64 lower-case hex characters (history for visits, bookmarks for
  // bookmarks).
  std::string url_hash(StoreKind kind, std::string_view url) const;

  // Seals a record of `kind` named `record_id`; the result is the sealed
  // blob's JSON text. The associated data is ("app", "tessary"),
  // ("profile", id), ("store", store name), ("record", record id).
  Result<std::string> seal_record(StoreKind kind, std::string_view record_id,
                                  std::string_view plaintext) const;
  // Opens the sealed JSON text of a record; fails with CryptoFailure "A stored
  // record failed authentication and was not decrypted." when it does not
  // authenticate, and "A cryptographic operation failed." when it does not
  // parse.
  Result<std::string> open_record(StoreKind kind, std::string_view record_id,
                                  std::string_view sealed_json) const;

  // Overwrites the master key with zeros (locking).
  void wipe() { wipe_key(master_key_); }

 private:
  std::string profile_id_;
  Key32 master_key_;
};

// The records of one store for the length of one operation (a search that
// opens many records, say): the store key is derived once when this is made
// and wiped when it goes away. Never kept beyond the operation.
class StoreRecords {
 public:
  StoreRecords(const UnlockedKeyring& keyring, StoreKind kind);
  StoreRecords(const StoreRecords&) = delete;
  StoreRecords& operator=(const StoreRecords&) = delete;

  // As UnlockedKeyring::seal_record and open_record, under the one key.
  Result<std::string> seal(std::string_view record_id, std::string_view plaintext) const;
  Result<std::string> open(std::string_view record_id, std::string_view sealed_json) const;
  // As open, with the plaintext replacing the contents of `plaintext`: for
  // opening many records in turn, the buffer's memory is reused (and wiped
  // before it is let go of when it must grow). On failure `plaintext` holds
  // no decrypted byte. The caller wipes the buffer when it is done with it.
  Result<void> open_into(std::string_view record_id, std::string_view sealed_json,
                         std::string& plaintext) const;

 private:
  const UnlockedKeyring& keyring_;
  StoreKind kind_;
  StoreKey key_;
  // The associated data of this store's records up to the record id: the
  // same for every record, so built once.
  Bytes record_ad_head_;
};

struct NewKeyring {
  UnlockedKeyring keyring;
  KeyEnvelope envelope;
};

// The stored keyring: {"envelope":{...}} in compact JSON.
struct SealedKeyring {
  KeyEnvelope envelope;

  Result<std::string> to_json() const;
  // Object or array form; every fault is CryptoFailure "The stored profile
  // keyring is malformed." with the reader's message as "cause".
  static Result<SealedKeyring> from_json(std::string_view text);

  friend bool operator==(const SealedKeyring&, const SealedKeyring&) = default;
};

// Creating: a fresh random master key in a passphrase envelope (Argon2id with
// `params`, by default 128 MiB, 3 passes, 4 lanes) or a raw-key envelope.
Result<NewKeyring> create_keyring_with_passphrase(std::string_view profile_id,
                                                  std::string_view passphrase,
                                                  const KdfParams& params = KdfParams{});
Result<NewKeyring> create_keyring_with_kek(std::string_view profile_id, const Key32& kek);

// Opening, always with the floors and ceilings enforced. Every failure is
// CryptoFailure "The profile could not be unlocked with that passphrase." or
// "The profile keyring could not be opened." with no diagnostics.
Result<UnlockedKeyring> open_keyring_with_passphrase(std::string_view profile_id,
                                                     const KeyEnvelope& envelope,
                                                     std::string_view passphrase);
Result<UnlockedKeyring> open_keyring_with_kek(std::string_view profile_id,
                                              const KeyEnvelope& envelope, const Key32& kek);

// CryptoFailure "A cryptographic operation failed." with the error's display
// text as the (redacted) "cause".
CoreError crypto_failure_error(const CryptoError& error);

}  // namespace tessary::vault
