// SeaHash: the 64-bit hash the filter engine uses for tokens, domains and
// rule identities. Always the published default seeds.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessary::filter_engine {

inline constexpr std::uint64_t kSeaHashSeedA = 0x16f11fe89b0d677cULL;
inline constexpr std::uint64_t kSeaHashSeedB = 0xb480a793d8e6c86cULL;
inline constexpr std::uint64_t kSeaHashSeedC = 0x6fe2e5aaf078ebc9ULL;
inline constexpr std::uint64_t kSeaHashSeedD = 0x14f994a4c5259381ULL;

// The hash of `bytes` with the default seeds.
std::uint64_t seahash(std::string_view bytes);

// The hash with explicit seeds.
std::uint64_t seahash_seeded(std::string_view bytes, std::uint64_t a, std::uint64_t b,
                             std::uint64_t c, std::uint64_t d);

// The hash of one 64-bit value written as eight little-endian bytes.
std::uint64_t seahash_u64(std::uint64_t value);

}  // namespace tessary::filter_engine
