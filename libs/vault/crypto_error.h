// The vault's own error value. It never leaves the vault: the keyring turns
// it into a CryptoFailure `CoreError` at each of its call sites.
#pragma once

#include <cstdint>
#include <string>

#include "common/expected.h"

namespace tessary::vault {

enum class CryptoErrorKind : std::uint8_t {
  KeyDerivation,
  Encryption,
  Decryption,
  InvalidFormat,     // carries a text
  InvalidParameter,  // carries a text
  Signature,
};

struct CryptoError {
  CryptoErrorKind kind = CryptoErrorKind::Decryption;
  std::string detail;  // only for InvalidFormat and InvalidParameter

  static CryptoError key_derivation() { return {CryptoErrorKind::KeyDerivation, {}}; }
  static CryptoError encryption() { return {CryptoErrorKind::Encryption, {}}; }
  static CryptoError decryption() { return {CryptoErrorKind::Decryption, {}}; }
  static CryptoError invalid_format(std::string text) {
    return {CryptoErrorKind::InvalidFormat, std::move(text)};
  }
  static CryptoError invalid_parameter(std::string text) {
    return {CryptoErrorKind::InvalidParameter, std::move(text)};
  }

  // The display text: "decryption failed: wrong key or tampered data",
  // "invalid crypto data format: {detail}", and so on.
  std::string message() const;

  friend bool operator==(const CryptoError&, const CryptoError&) = default;
};

template <class T>
using CryptoResult = Expected<T, CryptoError>;

}  // namespace tessary::vault
