// HKDF-SHA256 over libsodium's HMAC-SHA256.
#include "vault/hkdf.h"

#include <sodium.h>

#include <algorithm>
#include <array>

#include "common/wipe.h"
#include "vault/internal.h"
#include "vault/key.h"

namespace tessary::vault {

bool hkdf_sha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm,
                 std::span<const std::uint8_t> info, std::span<std::uint8_t> out) {
  constexpr std::size_t kHash = crypto_auth_hmacsha256_BYTES;
  // The one-byte counter numbers at most 255 blocks of 32 bytes, so 8160 bytes is the largest
  // output, and anything larger is refused before libsodium is touched.
  if (out.size() > 255 * kHash) return false;
  internal::ensure_sodium();

  // Extract: PRK = HMAC(salt, IKM), an absent salt being HashLen zeros.
  static constexpr std::array<std::uint8_t, kHash> kZeroSalt{};
  // The zero salt is static, so the span still points at live memory after this line.
  if (salt.empty()) salt = kZeroSalt;
  std::array<std::uint8_t, kHash> prk{};
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, salt.data(), salt.size());
  crypto_auth_hmacsha256_update(&state, ikm.data(), ikm.size());
  crypto_auth_hmacsha256_final(&state, prk.data());

  // Expand: T(i) = HMAC(PRK, T(i-1) | info | i).
  std::array<std::uint8_t, kHash> block{};
  std::size_t done = 0;
  // Because out is at most 255 blocks, the counter never has to pass 255; for 40 bytes, block 1
  // gives 32 and block 2 the last 8.
  for (std::uint8_t counter = 1; done < out.size(); ++counter) {
    crypto_auth_hmacsha256_init(&state, prk.data(), prk.size());
    // T(0) is empty, so only the later blocks chain in the previous output.
    if (counter > 1) crypto_auth_hmacsha256_update(&state, block.data(), block.size());
    crypto_auth_hmacsha256_update(&state, info.data(), info.size());
    crypto_auth_hmacsha256_update(&state, &counter, 1);
    crypto_auth_hmacsha256_final(&state, block.data());
    std::size_t take = std::min(kHash, out.size() - done);
    std::copy_n(block.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(done));
    done += take;
  }
  wipe_memory(block.data(), block.size());
  wipe_memory(prk.data(), prk.size());
  // The HMAC state was last keyed with PRK, so it is wiped along with it.
  wipe_memory(&state, sizeof state);
  return true;
}

}  // namespace tessary::vault
