// Sealed records: XChaCha20-Poly1305 under a 32-byte key with a fresh random
// nonce, the associated data naming where the value belongs, and the compact
// JSON text in which every sealed value is stored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "vault/crypto_error.h"
#include "vault/key.h"

namespace tessary::vault {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A string's bytes as a byte view (no copy).
inline ByteView as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline constexpr std::size_t kNonceSize = 24;
inline constexpr std::size_t kTagSize = 16;
// Plaintexts of this many bytes or more cannot be sealed (2^38 - 64).
inline constexpr std::uint64_t kMaxPlaintextSize = (std::uint64_t{1} << 38) - 64;

struct SealedBlob {
  std::uint8_t v = 1;  // format version; written as 1, never examined
  Bytes n;             // the 24-byte nonce
  Bytes ct;            // ciphertext followed by the 16-byte tag

  // {"v":1,"n":"<base64>","ct":"<base64>"}, compact, keys in this order.
  std::string to_json() const;
  json::Value to_json_value() const;
  // Reads the object or the three-element array form. Every fault is
  // InvalidFormat "sealed blob parse: {reader message at line L column C}".
  static CryptoResult<SealedBlob> from_json(std::string_view text);

  friend bool operator==(const SealedBlob&, const SealedBlob&) = default;
};

// "qlvault/1" then, per pair, the label's and the value's byte lengths (32-bit
// little-endian) each followed by its bytes.
Bytes build_associated_data(std::span<const std::pair<std::string_view, std::string_view>> pairs);
Bytes build_associated_data(
    std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

// Seals `plaintext` under `key`, binding `associated_data`. Fails only with
// Encryption, for a plaintext at or over kMaxPlaintextSize.
CryptoResult<SealedBlob> seal(const Key32& key, ByteView associated_data, ByteView plaintext);

// Opens a blob: InvalidFormat "bad nonce length" for a nonce that is not 24
// bytes, Decryption for anything that does not authenticate.
CryptoResult<Bytes> open_sealed(const Key32& key, ByteView associated_data,
                                const SealedBlob& blob);

}  // namespace tessary::vault
