/*
 * Turns an unlocked profile master key into per-store record sealing and opening, and creates or
 * opens the envelope that holds that key. UnlockedKeyring hands each record call to a
 * StoreRecords, which derives one store key when it is built and uses it for every seal and open
 * it performs. open_into adds a fast path: it reads the compact sealed text and decrypts inside
 * the caller's buffer, rebuilding the associated data from a head computed once. A record's
 * associated data names the app, profile, store and record id, so a record opens only under those
 * same four values. Every failure leaves as a CryptoFailure CoreError; authentication and
 * unlocking failures carry no cause.
 */
#include "vault/keyring.h"

#include <array>
#include <cstring>

#include "common/wipe.h"
#include "vault/internal.h"

namespace tessary::vault {
namespace {

constexpr std::string_view kCryptoFailed = "A cryptographic operation failed.";
// Returned both for a blob that does not authenticate and for one whose nonce or ciphertext has
// the wrong shape, so a damaged record and a tampered one report the same.
constexpr std::string_view kRecordNotAuthentic =
    "A stored record failed authentication and was not decrypted.";
constexpr std::string_view kWrongPassphrase =
    "The profile could not be unlocked with that passphrase.";
constexpr std::string_view kKeyringNotOpened = "The profile keyring could not be opened.";

// The pairs are length-prefixed and kept in this fixed order. The StoreRecords constructor relies
// on the record pair coming last.
Bytes record_associated_data(std::string_view profile_id, StoreKind kind,
                             std::string_view record_id) {
  return build_associated_data({{"app", "tessary"},
                                {"profile", profile_id},
                                {"store", store_kind_name(kind)},
                                {"record", record_id}});
}

}  // namespace

// The user-facing message stays generic, and the CryptoError's own text travels only as the cause.
CoreError crypto_failure_error(const CryptoError& error) {
  return with_cause(core_error_new(ErrorCode::CryptoFailure, kCryptoFailed), error.message());
}

StoreKey UnlockedKeyring::derive_store_key(StoreKind kind) const {
  return vault::derive_store_key(profile_id_, master_key_, kind);
}

std::string UnlockedKeyring::url_hash(StoreKind kind, std::string_view url) const {
  return vault::url_hash(profile_id_, master_key_, kind, url);
}

// Derives the store key once for every record handled through this object. The object holds a
// reference to the keyring, so it must not outlive it. The associated data is built with an empty
// record id, then the trailing length prefix of that empty value is cut off. This leaves the bytes
// up to and including the "record" label, and open_into appends each id's own prefix and bytes
// after them.
StoreRecords::StoreRecords(const UnlockedKeyring& keyring, StoreKind kind)
    : keyring_(keyring), kind_(kind), key_(keyring.derive_store_key(kind)),
      record_ad_head_(record_associated_data(keyring.profile_id(), kind, "")) {
  // Without the empty id's length.
  record_ad_head_.resize(record_ad_head_.size() - internal::kLengthPrefixSize);
}

Result<std::string> StoreRecords::seal(std::string_view record_id,
                                       std::string_view plaintext) const {
  // Built in full for each call here; only open_into reuses record_ad_head_.
  Bytes ad = record_associated_data(keyring_.profile_id(), kind_, record_id);
  auto sealed = vault::seal(key_, ad, as_bytes(plaintext));
  if (!sealed.ok()) return crypto_failure_error(sealed.error());
  return sealed->to_json();
}

Result<std::string> StoreRecords::open(std::string_view record_id,
                                       std::string_view sealed_json) const {
  Bytes ad = record_associated_data(keyring_.profile_id(), kind_, record_id);
  auto blob = SealedBlob::from_json(sealed_json);
  if (!blob.ok()) return crypto_failure_error(blob.error());
  // A nonce of the wrong length or a ciphertext shorter than the tag fails here. This check also
  // keeps the subtraction on the next line from underflowing.
  if (!internal::check_sealed_shape(*blob).ok())
    return core_error_new(ErrorCode::CryptoFailure, kRecordNotAuthentic);
  // Example: a 21-byte ct gives a 5-byte buffer, exactly the size internal::open_into demands, or
  // it aborts.
  std::string plaintext(blob->ct.size() - kTagSize, '\0');
  auto opened = internal::open_into(
      key_, ad, *blob,
      std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(plaintext.data()), plaintext.size()));
  if (!opened.ok()) return core_error_new(ErrorCode::CryptoFailure, kRecordNotAuthentic);
  return plaintext;
}

Result<void> StoreRecords::open_into(std::string_view record_id, std::string_view sealed_json,
                                     std::string& plaintext) const {
  std::array<std::uint8_t, kNonceSize> nonce{};
  // Succeeds only when sealed_json is exactly the compact text SealedBlob::to_json writes. In that
  // case, plaintext now holds the ciphertext followed by its tag.
  if (!internal::read_compact_sealed(sealed_json, nonce, plaintext)) {
    // Any other form: read in full, with its own errors.
    auto opened = open(record_id, sealed_json);
    // A failed compact read may already have decoded ciphertext into the buffer. The buffer is
    // wiped and emptied before the result is taken, so on failure plaintext is left empty.
    wipe_string(plaintext);
    plaintext.clear();
    if (!opened.ok()) return std::move(opened).error();
    plaintext = std::move(opened).value();
    return {};
  }
  // Without this guard, the size minus kTagSize below would wrap around for a ciphertext too short
  // to hold its tag.
  if (plaintext.size() < kTagSize) {
    return core_error_new(ErrorCode::CryptoFailure, kRecordNotAuthentic);
  }
  // The head built once, then the id with its length: what
  // record_associated_data gives, without building it anew.
  // Built on the stack when it fits, as it does for the ids this system
  // draws.
  std::array<std::uint8_t, 192> room;
  Bytes spill;
  // Example: for a 10-byte id the size is the head plus one length prefix plus 10. Only when this
  // passes 192 bytes does the spill vector take the bytes on the heap.
  const std::size_t ad_size =
      record_ad_head_.size() + internal::kLengthPrefixSize + record_id.size();
  std::uint8_t* ad_bytes = room.data();
  if (ad_size > room.size()) {
    spill.resize(ad_size);
    ad_bytes = spill.data();
  }
  // Head first, then the id with its own length prefix. This yields the same bytes
  // record_associated_data gives for this id, which seal bound when the record was written.
  std::memcpy(ad_bytes, record_ad_head_.data(), record_ad_head_.size());
  internal::put_length_prefixed(ad_bytes + record_ad_head_.size(), record_id);
  const ByteView ad(ad_bytes, ad_size);
  // Decrypted in place: the buffer holds the ciphertext and its tag, and
  // then the plaintext.
  auto* bytes = reinterpret_cast<std::uint8_t*>(plaintext.data());
  const std::size_t size = plaintext.size() - kTagSize;
  // The first size bytes are decrypted in place, and the last kTagSize bytes are the tag. On
  // failure the callee wipes the text part, so no decrypted byte remains.
  if (!internal::open_detached_in_place(key_, ad, nonce, std::span<std::uint8_t>(bytes, size),
                                        std::span<const std::uint8_t, kTagSize>(bytes + size,
                                                                                kTagSize))) {
    return core_error_new(ErrorCode::CryptoFailure, kRecordNotAuthentic);
  }
  // Shrinking drops the tag bytes but keeps the allocation, so the next call can decode into the
  // same memory.
  plaintext.resize(size);
  return {};
}

Result<std::string> UnlockedKeyring::seal_record(StoreKind kind, std::string_view record_id,
                                                 std::string_view plaintext) const {
  // Each call builds a new StoreRecords and so derives the store key again. Callers that handle
  // many records keep one StoreRecords instead.
  return StoreRecords(*this, kind).seal(record_id, plaintext);
}

Result<std::string> UnlockedKeyring::open_record(StoreKind kind, std::string_view record_id,
                                                 std::string_view sealed_json) const {
  return StoreRecords(*this, kind).open(record_id, sealed_json);
}

Result<NewKeyring> create_keyring_with_passphrase(std::string_view profile_id,
                                                  std::string_view passphrase,
                                                  const KdfParams& params) {
  // The master key comes only from randomness, never from the passphrase. The passphrase only
  // protects the envelope, so it can be changed without resealing any record.
  Key32 master_key = Key32::random();  // wiped on every path that does not hand it on
  auto envelope = create_passphrase_envelope(profile_id, EnvelopeType::Passphrase, master_key,
                                             passphrase, params);
  // A failed envelope keeps its CryptoError text as the cause, unlike the opening functions below.
  if (!envelope.ok()) return crypto_failure_error(envelope.error());
  return NewKeyring{UnlockedKeyring(std::string(profile_id), std::move(master_key)),
                    std::move(envelope).value()};
}

Result<NewKeyring> create_keyring_with_kek(std::string_view profile_id, const Key32& kek) {
  Key32 master_key = Key32::random();
  // The key-encryption-key envelope is recorded with the OsCredential type.
  auto envelope = create_envelope(profile_id, EnvelopeType::OsCredential, master_key, kek);
  if (!envelope.ok()) return crypto_failure_error(envelope.error());
  return NewKeyring{UnlockedKeyring(std::string(profile_id), std::move(master_key)),
                    std::move(envelope).value()};
}

Result<UnlockedKeyring> open_keyring_with_passphrase(std::string_view profile_id,
                                                     const KeyEnvelope& envelope,
                                                     std::string_view passphrase) {
  auto master_key = unlock_envelope(envelope, profile_id, passphrase);
  // A wrong passphrase and a damaged envelope give the same message, and the underlying error is
  // dropped.
  if (!master_key.ok()) return core_error_new(ErrorCode::CryptoFailure, kWrongPassphrase);
  return UnlockedKeyring(std::string(profile_id), std::move(master_key).value());
}

Result<UnlockedKeyring> open_keyring_with_kek(std::string_view profile_id,
                                              const KeyEnvelope& envelope, const Key32& kek) {
  auto master_key = open_envelope(envelope, profile_id, kek);
  // As with the passphrase path, every failure collapses to one message with no cause.
  if (!master_key.ok()) return core_error_new(ErrorCode::CryptoFailure, kKeyringNotOpened);
  return UnlockedKeyring(std::string(profile_id), std::move(master_key).value());
}

}  // namespace tessary::vault
