// The bytes a JSON string cannot hold as they are: the quote, the backslash
// and the control characters. The reader stops at them and the writer
// escapes them; both skip the runs between sixteen bytes at a time where
// SSE2 is there (always on x86-64), with a plain form for other machines
// that reads eight. The plain form has its own `_scalar` name as well, so
// that tests can hold the two side by side.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessary::json {

constexpr bool is_special_string_byte(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// One bit per special byte of `w` (bit 7 of each byte, little-endian byte
// order). A bit may also be set for a byte after a special one, by a borrow
// carried over from it; the lowest bit set always marks a special byte.
inline std::uint64_t special_byte_bits(std::uint64_t w) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  auto zero_bytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const std::uint64_t below_space = (w - kOnes * 0x20) & ~w & kHigh;
  return below_space | zero_bytes(w ^ (kOnes * '"')) | zero_bytes(w ^ (kOnes * '\\'));
}

// The position of the first special byte of `text` at or after `i`, or the
// size of `text` when there is none: eight bytes at a time, then the last
// few one by one.
inline std::size_t find_special_string_byte_scalar(std::string_view text, std::size_t i) {
  static_assert(std::endian::native == std::endian::little);
  while (i + 8 <= text.size()) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (const std::uint64_t bits = special_byte_bits(w)) {
      return i + static_cast<std::size_t>(std::countr_zero(bits)) / 8;
    }
    i += 8;
  }
  while (i < text.size() && !is_special_string_byte(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

#if defined(__SSE2__)

// The same, sixteen bytes at a time; the plain form finishes the last
// fifteen or fewer.
inline std::size_t find_special_string_byte(std::string_view text, std::size_t i) {
  // A byte is special when it equals the quote or the backslash, or when it
  // is below the space (as an unsigned byte: the minimum of it and 0x1F is
  // itself).
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  while (i + 16 <= text.size()) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, backslash)),
        _mm_cmpeq_epi8(_mm_min_epu8(b, last_control), b));
    if (const int bits = _mm_movemask_epi8(special)) {
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(bits)));
    }
    i += 16;
  }
  return find_special_string_byte_scalar(text, i);
}

#else

inline std::size_t find_special_string_byte(std::string_view text, std::size_t i) {
  return find_special_string_byte_scalar(text, i);
}

#endif

}  // namespace tessary::json
