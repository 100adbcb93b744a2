/*
 * Turns a CryptoError into its display text, adding the detail only for the two kinds that carry
 * one.
 */
#include "vault/crypto_error.h"

namespace tessary::vault {

std::string CryptoError::message() const {
  switch (kind) {
    case CryptoErrorKind::KeyDerivation: return "key derivation failed";
    case CryptoErrorKind::Encryption: return "encryption failed";
    case CryptoErrorKind::Decryption: return "decryption failed: wrong key or tampered data";
    case CryptoErrorKind::InvalidFormat: return "invalid crypto data format: " + detail;
    case CryptoErrorKind::InvalidParameter: return "invalid parameter: " + detail;
    case CryptoErrorKind::Signature: return "signature verification failed";
  }
  // Reached only for a value outside the enumerators, which is then shown as a decryption failure.
  return "decryption failed: wrong key or tampered data";
}

}  // namespace tessary::vault
