// Passphrase key derivation: Argon2id behind a guard of floors and ceilings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.h"
#include "vault/crypto_error.h"
#include "vault/key.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {

struct KdfParams {
  std::string algorithm = "argon2id";
  std::uint32_t version = 1;  // parameter-set version; not used by the derivation
  std::uint32_t m_cost_kib = 131072;
  std::uint32_t t_cost = 3;
  std::uint32_t parallelism = 4;

  friend bool operator==(const KdfParams&, const KdfParams&) = default;
};

// The floors and ceilings that `derive_kek` enforces.
inline constexpr std::uint32_t kMinMemoryKib = 8192;
inline constexpr std::uint32_t kMaxMemoryKib = 1048576;
inline constexpr std::uint32_t kMaxPasses = 16;
inline constexpr std::uint32_t kMaxLanes = 16;
inline constexpr std::size_t kMinSaltSize = 16;
inline constexpr std::size_t kSaltSize = 32;

// The smallest parameters that pass the guard (8 MiB, one pass, one lane).
inline KdfParams floor_kdf_params() { return {"argon2id", 1, kMinMemoryKib, 1, 1}; }

// Derives a key-encryption key from the passphrase with Argon2id (version
// 0x13). Parameters outside the floors and ceilings are refused before any
// derivation runs, so an envelope whose stored parameters lie outside them
// never opens.
CryptoResult<Key32> derive_kek(std::string_view passphrase, ByteView salt, const KdfParams& params);

// For tests only: `derive_kek` without the floors and ceilings, checking just
// the algorithm (refused as "unsupported KDF", without its name), the salt
// length and Argon2's own rules, which the floors otherwise keep out of
// reach. No envelope is made or opened this way.
CryptoResult<Key32> derive_kek_unguarded(std::string_view passphrase, ByteView salt,
                                         const KdfParams& params);

// True only in a fuzzing build (CMake option TESSARY_FUZZING_UNSAFE_KDF),
// where `derive_kek` checks the parameters as always but runs Argon2id at
// the smallest cost libargon2 allows. Keys derived there protect nothing, so
// such a build must never keep a profile on disk.
bool unsafe_fuzzing_kdf();

}  // namespace tessary::vault
