/*
 * Hashes strings with libsodium's SipHash short hash under a key drawn at random once per process,
 * giving a size_t for hashed containers.
 */
#include "common/keyed_hash.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "common/error.h"
#include "common/random.h"

namespace tessary {

namespace {

const std::array<unsigned char, crypto_shorthash_KEYBYTES>& process_hash_key() {
  // The function-local static is initialized once, on first use; fill_random ends the process when
  // the source fails.
  static const auto key = [] {
    std::array<unsigned char, crypto_shorthash_KEYBYTES> k{};
    fill_random(k.data(), k.size(), "Error: ");
    return k;
  }();
  return key;
}

}  // namespace

std::size_t KeyedStringHash::operator()(std::string_view text) const {
  unsigned char out[crypto_shorthash_BYTES];
  crypto_shorthash(out, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                   process_hash_key().data());
  std::uint64_t value = 0;
  // Copies the eight output bytes in host byte order.
  std::memcpy(&value, out, sizeof value);
  return static_cast<std::size_t>(value);
}

}  // namespace tessary
