// Reading text sixteen bytes at a time with SSE2 (always there on x86-64):
// the pieces the byte scans of both address parsers are made of. Each scan
// built from them keeps a plain loop beside it, under a `_scalar` name, for
// machines without SSE2 and for tests that hold the two side by side.
//
// A scan reads `text` from `from` to `end`, and may read ahead up to `size`
// (the bytes that are there to read, at least `end`): the rest of the input
// lies beyond most components, so a block of sixteen bytes rarely needs
// copying.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessary::scan {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

#if defined(__SSE2__)

namespace sse2 {

// The block of sixteen bytes of `text` at `i` (i < size): bit k of a mask
// made from `bytes`, shifted right by `shift`, stands for the byte i + k.
// Near the end it is the last sixteen readable bytes, and only for texts of
// fewer than sixteen bytes a copy.
struct Block {
  __m128i bytes;
  unsigned shift;
};
inline Block block_at(const char* text, std::size_t i, std::size_t size) {
  if (i + 16 <= size) return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), 0};
  if (size >= 16)
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + size - 16)),
            static_cast<unsigned>(i + 16 - size)};
  alignas(16) char copy[16] = {};
  std::memcpy(copy, text + i, size - i);
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(copy)), 0};
}

// The mask of the bytes from i to `end` (exclusive) in a block at i.
inline unsigned mask(__m128i match, const Block& block, std::size_t i, std::size_t end) {
  unsigned m = static_cast<unsigned>(_mm_movemask_epi8(match)) >> block.shift;
  if (end - i < 16) m &= (1u << (end - i)) - 1;
  return m;
}

inline __m128i eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// Bytes from `lo` to `hi`, both below 0x80; bytes from 0x80 up never match.
inline __m128i in_range(__m128i v, char lo, char hi) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(lo - 1))),
                       _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(hi + 1))));
}
// Bytes below 0x21 or from 0x7F up (bytes from 0x80 up are negative).
inline __m128i control_or_high(__m128i v) {
  return _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), eq(v, 0x7F));
}
inline unsigned lowest(unsigned m) { return static_cast<unsigned>(__builtin_ctz(m)); }
inline unsigned highest(unsigned m) { return 31u - static_cast<unsigned>(__builtin_clz(m)); }

// The position of the first byte of `text` (`size` bytes) that `hits`
// marks, or kNotFound. `hits` takes a block of sixteen bytes and gives a
// byte mask (0xFF or a set top bit for a hit); a zero byte must not be a
// hit. For scans that stop at their first hit: whole blocks need no
// masking, the last sixteen bytes are read again from the end (those of
// them before the last whole block hold no hit), and only a text shorter
// than a block is copied, padded with zeros.
template <class Hits>
inline std::size_t find_first(const char* text, std::size_t size, Hits hits) {
  const auto hits_at = [&hits](const char* at) {
    return static_cast<unsigned>(_mm_movemask_epi8(hits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))));
  };
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16)
    if (const unsigned found = hits_at(text + i); found != 0) return i + lowest(found);
  if (i == size) return kNotFound;
  if (size >= 16) {
    const unsigned found = hits_at(text + size - 16);
    return found != 0 ? size - 16 + lowest(found) : kNotFound;
  }
  alignas(16) char copy[16] = {};
  std::memcpy(copy, text, size);
  const unsigned found = hits_at(copy);
  return found != 0 ? lowest(found) : kNotFound;
}

}  // namespace sse2

#endif

}  // namespace tessary::scan
