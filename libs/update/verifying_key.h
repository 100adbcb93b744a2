// The Ed25519 key that update manifests are verified with, and the strict
// signature check.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/error.h"

namespace tessary::update {

class UpdateVerifyingKey {
 public:
  // Decodes standard Base64 (strictly: padding written, no white space, zero
  // trailing bits) to exactly 32 bytes that must decode as a point of the
  // curve. Any failure is the update verification error.
  static Result<UpdateVerifyingKey> from_base64(std::string_view text);

  const std::array<std::uint8_t, 32>& bytes() const { return bytes_; }

 private:
  explicit UpdateVerifyingKey(const std::array<std::uint8_t, 32>& bytes) : bytes_(bytes) {}
  std::array<std::uint8_t, 32> bytes_;
};

// Checks a detached Ed25519 signature (standard Base64 of 64 bytes) over
// `message` with the strict rules: S canonical, neither R nor the key of
// small order, and the recomputed R equal to the signature's R byte for byte.
// Any failure is the update verification error.
Result<void> verify_manifest_signature(std::string_view message, std::string_view signature_b64,
                                       const UpdateVerifyingKey& key);

}  // namespace tessary::update
