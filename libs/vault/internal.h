// Pieces shared by the vault's sources; not part of its interface.
#pragma once

#include <span>

#include "vault/crypto_error.h"
#include "vault/key.h"
#include "vault/sealed_blob.h"

namespace tessary::vault::internal {

// Initialises libsodium once per process (aborts if it cannot).
void ensure_sodium();

// Opens `blob` into `out`, which must hold exactly ct - 16 bytes (the caller
// checks the nonce and tag lengths first through `check_sealed_shape`). On
// failure `out` is overwritten with zeros.
CryptoResult<void> open_into(const Key32& key, ByteView associated_data, const SealedBlob& blob,
                             std::span<std::uint8_t> out);

// The checks that come before any use of the key: InvalidFormat "bad nonce
// length", then Decryption for a ciphertext shorter than its tag.
CryptoResult<void> check_sealed_shape(const SealedBlob& blob);

}  // namespace tessary::vault::internal
