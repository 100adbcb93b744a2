// The request parser's first look at a host: most request hosts are plain
// ASCII names that end the authority, and one scan, sixteen bytes at a time
// where SSE2 is there, finds where such a host ends. The plain loop stays
// beside it under a `_scalar` name, for machines without SSE2 and for tests
// that hold the two side by side.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/block_scan.h"

namespace tessary::filter_engine {

// Bytes that end a plain host: those that may end the authority ("#", "/",
// "?", "\"), "@", ":", brackets, "%" and bytes outside ASCII. Whatever the
// byte, the parser then decides how to read the host.
inline constexpr std::array<bool, 256> kPlainHostStops = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("#/?\\@:[]%")) table[c] = true;
  for (std::size_t c = 0x80; c < 256; ++c) table[c] = true;
  return table;
}();

// The length of the plain host at the start of `text` (`size` bytes): up to
// its first stop, or all of it.
inline std::size_t plain_host_length_scalar(const char* text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && !kPlainHostStops[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

#if defined(__SSE2__)

inline std::size_t plain_host_length(const char* text, std::size_t size) {
  using namespace ::tessary::scan::sse2;
  const std::size_t stop = find_first(text, size, [](__m128i v) {
    // "/" and "?" differ in one bit, as do "\" and "]".
    const __m128i paired = _mm_or_si128(eq(_mm_or_si128(v, _mm_set1_epi8(0x10)), '?'),
                                        eq(_mm_or_si128(v, _mm_set1_epi8(0x01)), ']'));
    const __m128i single = _mm_or_si128(_mm_or_si128(eq(v, '#'), eq(v, '%')),
                                        _mm_or_si128(_mm_or_si128(eq(v, '@'), eq(v, ':')), eq(v, '[')));
    // Bytes outside ASCII have their top bit set.
    return _mm_or_si128(_mm_or_si128(paired, single), v);
  });
  return stop == ::tessary::scan::kNotFound ? size : stop;
}

#else

inline std::size_t plain_host_length(const char* text, std::size_t size) {
  return plain_host_length_scalar(text, size);
}

#endif

}  // namespace tessary::filter_engine
