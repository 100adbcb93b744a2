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

inline std::uint32_t read_u32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// Little-endian read of 1 to 7 bytes, zero-extended, without a byte-count
// dependent copy: two reads that overlap in the middle (most tokens and
// host labels are this short, so this is the hash's common path).
inline std::uint64_t read_le(const unsigned char* p, std::size_t n) {
  if (n >= 4) {
    const std::uint64_t low = read_u32(p);
    const std::uint64_t high = read_u32(p + n - 4);
    return low | (high << (8 * (n - 4)));
  }
  return std::uint64_t{p[0]} | (std::uint64_t{p[n / 2]} << (8 * (n / 2))) |
         (std::uint64_t{p[n - 1]} << (8 * (n - 1)));
}

inline std::uint64_t read_word(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Feeds the next word (or the zero-padded rest) of the 0 to 31 bytes left
// into `lane`.
inline void absorb_rest(std::uint64_t& lane, const unsigned char* p, std::size_t& pos,
                        std::size_t size) {
  if (pos >= size) return;
  const std::size_t left = size - pos;
  if (left >= 8) {
    lane = diffuse(lane ^ read_word(p + pos));
    pos += 8;
  } else {
    lane = diffuse(lane ^ read_le(p + pos, left));
    pos = size;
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
  absorb_rest(a, p, pos, size);
  absorb_rest(b, p, pos, size);
  absorb_rest(c, p, pos, size);
  absorb_rest(d, p, pos, size);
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
