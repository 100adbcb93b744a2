// Pieces shared by the vault's sources; not part of its interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "vault/crypto_error.h"
#include "vault/key.h"
#include "vault/sealed_blob.h"

namespace tessary::vault::internal {

// Associated data writes each label and value as its length in bytes (32
// bits, little-endian) followed by its bytes.
inline constexpr std::size_t kLengthPrefixSize = 4;

// Writes `field` at `at` with its length before it, and answers where the
// next byte goes. `at` must have room for kLengthPrefixSize + field.size()
// bytes.
inline std::uint8_t* put_length_prefixed(std::uint8_t* at, std::string_view field) {
  const auto size = static_cast<std::uint32_t>(field.size());
  for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<std::uint8_t>(size >> shift);
  if (!field.empty()) std::memcpy(at, field.data(), field.size());
  return at + field.size();
}

// Initialises libsodium once per process (aborts if it cannot).
void ensure_sodium();

// Opens `blob` into `out`, which must hold exactly ct - 16 bytes (the caller
// checks the nonce and tag lengths first through `check_sealed_shape`). On
// failure `out` is overwritten with zeros.
CryptoResult<void> open_into(const Key32& key, ByteView associated_data, const SealedBlob& blob,
                             std::span<std::uint8_t> out);

// Verifies the tag over `associated_data` and `text` and decrypts `text` in
// place. False when it does not authenticate; `text` then holds zeros.
bool open_detached_in_place(const Key32& key, ByteView associated_data,
                            std::span<const std::uint8_t, kNonceSize> nonce,
                            std::span<std::uint8_t> text,
                            std::span<const std::uint8_t, kTagSize> tag);

// The checks that come before any use of the key: InvalidFormat "bad nonce
// length", then Decryption for a ciphertext shorter than its tag.
CryptoResult<void> check_sealed_shape(const SealedBlob& blob);

// Reads the compact form that SealedBlob::to_json writes, without building a
// tree: exactly {"v":V,"n":"...","ct":"..."} with V from 0 to 255 written
// without leading zeros, no white space, and canonical padded Base64 (a
// 24-byte nonce). The nonce goes to `nonce`, the ciphertext with its tag
// replaces the contents of `ct`, whose memory is wiped before it is let go
// of when it must grow. Answers false for any other text, which
// SealedBlob::from_json then reads or refuses in full; whatever this accepts,
// from_json reads to the same bytes.
bool read_compact_sealed(std::string_view text, std::span<std::uint8_t, kNonceSize> nonce,
                         std::string& ct);

}  // namespace tessary::vault::internal
