// FNV-1a, 64-bit: a hash of short texts that costs one multiply per byte.
// For in-process tables only: it is neither keyed nor strong, so whoever
// probes with it settles collisions by comparing the texts themselves.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessary {

inline constexpr std::uint64_t kFnv1aOffsetBasis = 0xcbf29ce484222325ULL;

// The hash `h` extended by one byte: a text's hash is kFnv1aOffsetBasis
// extended by each of its bytes in turn.
constexpr std::uint64_t fnv1a_extend(std::uint64_t h, char byte) {
  return (h ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
}

constexpr std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t h = kFnv1aOffsetBasis;
  for (const char c : text) h = fnv1a_extend(h, c);
  return h;
}

}  // namespace tessary
