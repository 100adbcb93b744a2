// Argon2id key derivation (libargon2, version 0x13) behind the floors and
// ceilings that stored envelopes must respect.
#include "vault/kdf.h"

#include <argon2.h>

namespace tessary::vault {
namespace {

// Which rules the parameters must pass.
enum class Guard : std::uint8_t { FloorsAndCeilings, Argon2RulesOnly };

// The guard, in the order its rules are checked; the first broken rule wins.
CryptoResult<void> check_params(const KdfParams& params, std::size_t salt_size, Guard guard) {
  const bool floors = guard == Guard::FloorsAndCeilings;
  if (params.algorithm != "argon2id") {
    return CryptoError::invalid_parameter(floors ? "unsupported KDF: " + params.algorithm
                                                 : std::string("unsupported KDF"));
  }
  if (floors) {
    if (params.m_cost_kib < kMinMemoryKib)
      return CryptoError::invalid_parameter("argon2 memory cost below safe floor (8 MiB)");
    if (params.t_cost == 0 || params.parallelism == 0)
      return CryptoError::invalid_parameter("argon2 cost below floor");
    if (params.m_cost_kib > kMaxMemoryKib)
      return CryptoError::invalid_parameter("argon2 memory cost above safe ceiling (1 GiB)");
    if (params.t_cost > kMaxPasses || params.parallelism > kMaxLanes)
      return CryptoError::invalid_parameter("argon2 cost above safe ceiling");
  }
  if (salt_size < kMinSaltSize) return CryptoError::invalid_parameter("salt too short");
  // Argon2's own rules on its parameters.
  if (params.parallelism < 1 || params.parallelism > 16777215 || params.t_cost < 1 ||
      params.m_cost_kib < 8 || params.m_cost_kib / 8 < params.parallelism)
    return CryptoError::key_derivation();
  return {};
}

CryptoResult<Key32> derive(std::string_view passphrase, ByteView salt, const KdfParams& params,
                           Guard guard) {
  TRY(check_params(params, salt.size(), guard));
  if (passphrase.size() > ARGON2_MAX_PWD_LENGTH || salt.size() > ARGON2_MAX_SALT_LENGTH)
    return CryptoError::key_derivation();

  Key32 kek;
  argon2_context ctx{};
  ctx.out = kek.data();
  ctx.outlen = static_cast<std::uint32_t>(Key32::kSize);
  // libargon2 takes non-const pointers but only reads them without the
  // clearing flags.
  ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(passphrase.data()));
  ctx.pwdlen = static_cast<std::uint32_t>(passphrase.size());
  ctx.salt = const_cast<std::uint8_t*>(salt.data());
  ctx.saltlen = static_cast<std::uint32_t>(salt.size());
#ifdef TESSARY_FUZZING_UNSAFE_KDF
  // Fuzzing build: the parameters were checked as always, but the work is
  // the least libargon2 accepts, so that a fuzzer spends its time in the
  // core's own code. Such keys protect nothing; the core of this build
  // refuses a data directory (see `unsafe_fuzzing_kdf`).
  ctx.t_cost = ARGON2_MIN_TIME;
  ctx.m_cost = ARGON2_MIN_MEMORY;
  ctx.lanes = ARGON2_MIN_LANES;
  ctx.threads = ARGON2_MIN_LANES;
#else
  ctx.t_cost = params.t_cost;
  ctx.m_cost = params.m_cost_kib;
  ctx.lanes = params.parallelism;
  ctx.threads = params.parallelism;
#endif
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  if (argon2_ctx(&ctx, Argon2_id) != ARGON2_OK) return CryptoError::key_derivation();
  return kek;
}

}  // namespace

CryptoResult<Key32> derive_kek(std::string_view passphrase, ByteView salt, const KdfParams& params) {
  return derive(passphrase, salt, params, Guard::FloorsAndCeilings);
}

CryptoResult<Key32> derive_kek_unguarded(std::string_view passphrase, ByteView salt,
                                         const KdfParams& params) {
  return derive(passphrase, salt, params, Guard::Argon2RulesOnly);
}

bool unsafe_fuzzing_kdf() {
#ifdef TESSARY_FUZZING_UNSAFE_KDF
  return true;
#else
  return false;
#endif
}

}  // namespace tessary::vault
