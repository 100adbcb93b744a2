// SeaHash over a byte buffer. The input is read as little-endian 64-bit
// words fed round-robin into four lanes, each lane diffused after every
// word; a final partial word is zero-padded. The lanes are then folded
// together with the input length and diffused once more.

#include "filter_engine/seahash.h"

#include <bit>
#include <cstring>

namespace tessary::filter_engine {
namespace {

constexpr std::uint64_t kDiffuseMultiplier = 0x6eed0e9da4d94a4fULL;

inline std::uint64_t diffuse(std::uint64_t x) {
  x *= kDiffuseMultiplier;
  const std::uint64_t a = x >> 32;
  const std::uint64_t b = x >> 60;
  x ^= a >> b;
  x *= kDiffuseMultiplier;
  return x;
}

// Little-endian read of 1 to 8 bytes, zero-extended.
inline std::uint64_t read_le(const unsigned char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    return v;
  } else {
    std::uint64_t v = 0;
    for (std::size_t i = n; i > 0; --i) v = (v << 8) | p[i - 1];
    return v;
  }
}

inline std::uint64_t read_word(const unsigned char* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    return read_le(p, 8);
  }
}

}  // namespace

std::uint64_t seahash_seeded(std::string_view bytes, std::uint64_t a, std::uint64_t b,
                             std::uint64_t c, std::uint64_t d) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t whole_blocks = size & ~static_cast<std::size_t>(31);
  std::size_t pos = 0;
  for (; pos < whole_blocks; pos += 32) {
    a = diffuse(a ^ read_word(p + pos));
    b = diffuse(b ^ read_word(p + pos + 8));
    c = diffuse(c ^ read_word(p + pos + 16));
    d = diffuse(d ^ read_word(p + pos + 24));
  }
  // 0 to 31 bytes are left: fill the lanes in order, the last one partially.
  std::uint64_t* lanes[4] = {&a, &b, &c, &d};
  for (int lane = 0; pos < size; ++lane) {
    const std::size_t n = size - pos < 8 ? size - pos : 8;
    *lanes[lane] = diffuse(*lanes[lane] ^ (n == 8 ? read_word(p + pos) : read_le(p + pos, n)));
    pos += n;
  }
  a ^= b;
  c ^= d;
  a ^= c;
  a ^= static_cast<std::uint64_t>(size);
  return diffuse(a);
}

std::uint64_t seahash(std::string_view bytes) {
  return seahash_seeded(bytes, kSeaHashSeedA, kSeaHashSeedB, kSeaHashSeedC, kSeaHashSeedD);
}

std::uint64_t seahash_u64(std::uint64_t value) {
  unsigned char buf[8];
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<unsigned char>(value >> (8 * i));
  return seahash(std::string_view(reinterpret_cast<const char*>(buf), 8));
}

}  // namespace tessary::filter_engine
