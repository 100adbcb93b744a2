// XChaCha20-Poly1305 sealing and opening (libsodium's IETF construction).
#include <sodium.h>

#include "common/error.h"
#include "common/random.h"
#include "common/wipe.h"
#include "vault/internal.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {

// These asserts tie the vault's sizes to libsodium's, so a mismatch stops the build instead of
// corrupting blobs.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kNonceSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == kTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == Key32::kSize);

// Each call draws a fresh 24-byte random nonce, so sealing the same plaintext twice gives
// different blobs.
CryptoResult<SealedBlob> seal(const Key32& key, ByteView associated_data, ByteView plaintext) {
  internal::ensure_sodium();
  SealedBlob blob;
  blob.v = 1;
  blob.n.resize(kNonceSize);
  fill_random(blob.n.data(), kNonceSize, "Error: ");
  // The size limit is checked after the nonce is drawn. An oversized plaintext fails with
  // Encryption and returns no blob.
  if (plaintext.size() >= kMaxPlaintextSize) return CryptoError::encryption();
  // Example: a 5-byte plaintext gives a 21-byte ct, the ciphertext followed by the 16-byte tag.
  blob.ct.resize(plaintext.size() + kTagSize);
  unsigned long long written = 0;
  int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(
      blob.ct.data(), &written, plaintext.data(), plaintext.size(), associated_data.data(),
      associated_data.size(), nullptr, blob.n.data(), key.data());
  // Anything but the full ciphertext-plus-tag length is treated as a failure.
  if (rc != 0 || written != blob.ct.size()) return CryptoError::encryption();
  return blob;
}

namespace internal {

// A wrong nonce length is reported as a format fault, and a ct shorter than the tag as a
// decryption fault. Callers run this before subtracting kTagSize.
CryptoResult<void> check_sealed_shape(const SealedBlob& blob) {
  if (blob.n.size() != kNonceSize) return CryptoError::invalid_format("bad nonce length");
  if (blob.ct.size() < kTagSize) return CryptoError::decryption();
  return {};
}

CryptoResult<void> open_into(const Key32& key, ByteView associated_data, const SealedBlob& blob,
                             std::span<std::uint8_t> out) {
  ensure_sodium();
  // out must be exactly ct minus the tag, which callers size from ct after check_sealed_shape.
  if (out.size() + kTagSize != blob.ct.size()) std::abort();  // a caller's broken invariant
  // libsodium verifies the tag in constant time before it decrypts anything.
  int rc = crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
      out.data(), nullptr, blob.ct.data(), out.size(), blob.ct.data() + out.size(),
      associated_data.data(), associated_data.size(), blob.n.data(), key.data());
  if (rc != 0) {
    // On failure the output span is wiped, so the caller's buffer holds no decrypted byte.
    wipe_memory(out.data(), out.size());
    return CryptoError::decryption();
  }
  return {};
}

// text holds the ciphertext on entry and the plaintext on success. The tag is passed separately,
// so the caller can keep it after the text in one buffer.
bool open_detached_in_place(const Key32& key, ByteView associated_data,
                            std::span<const std::uint8_t, kNonceSize> nonce,
                            std::span<std::uint8_t> text,
                            std::span<const std::uint8_t, kTagSize> tag) {
  ensure_sodium();
  // libsodium verifies the tag before it decrypts, and decrypts in place.
  int rc = crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
      text.data(), nullptr, text.data(), text.size(), tag.data(), associated_data.data(),
      associated_data.size(), nonce.data(), key.data());
  if (rc != 0) {
    // Wiped on failure, like open_into, so a failed open leaves neither ciphertext nor plaintext
    // in the caller's buffer.
    wipe_memory(text.data(), text.size());
    return false;
  }
  return true;
}

}  // namespace internal

CryptoResult<Bytes> open_sealed(const Key32& key, ByteView associated_data,
                                const SealedBlob& blob) {
  // The shape check comes first so the subtraction on the next line cannot wrap.
  TRY(internal::check_sealed_shape(blob));
  Bytes plaintext(blob.ct.size() - kTagSize);
  TRY(internal::open_into(key, associated_data, blob, plaintext));
  return plaintext;
}

}  // namespace tessary::vault
