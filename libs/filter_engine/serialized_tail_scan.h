// The request parser's look at the tail of an address of a special scheme:
// its path, query and fragment, everything after the host and port. Most
// request addresses come as the URL Standard writes them, and the parser
// keeps such a tail as it is; any other tail it has the URL parser write
// out. The look must never take a tail for written out when the URL parser
// would change it: that tail would keep a spelling that a rule does not
// see through. Taking one for unwritten only costs a parse.
//
// The tail is written out when its path begins with "/" (the Standard
// writes an empty path as "/"), and
//   - the path holds no byte of the path percent-encode set (C0 controls,
//     space, bytes outside ASCII, " # < > ? ^ ` { }, "#" and "?" ending it),
//     no "\" (a slash there) and no "." or ".." segment, either dot also
//     written "%2e";
//   - the query holds no byte of the special-query percent-encode set (C0
//     controls, space, bytes outside ASCII, " # < > ', "#" ending it);
//   - the fragment holds no byte of the fragment percent-encode set (C0
//     controls, space, bytes outside ASCII, " < > `).
//
// One scan, sixteen bytes at a time where SSE2 is there, clears a tail that
// holds none of the bytes any of the three sets encodes, no "\", no "!"
// (to spare the scan a comparison) and no "/" directly before "." or "%";
// the plain loop, kept under a `_scalar` name for machines without SSE2 and
// for tests, decides the rest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/block_scan.h"
#include "url/dot_segment.h"
#include "url/encoding.h"

namespace tessary::filter_engine {

// What the URL Standard changes of a byte in each part of the tail.
enum : std::uint8_t {
  kChangedInPath = 1,      // encoded, or "\" read as "/"
  kChangedInQuery = 2,     // encoded
  kChangedInFragment = 4,  // encoded
};

// The URL parser's own percent-encode sets, without the bytes that end a
// part ("?" and "#" end the path, "#" the query).
inline constexpr std::array<std::uint8_t, 256> kTailBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if ((url::in_encode_set(c, url::EncodeSet::Path) && c != '?' && c != '#') || c == '\\')
      table[b] |= kChangedInPath;
    if (url::in_encode_set(c, url::EncodeSet::SpecialQuery) && c != '#') table[b] |= kChangedInQuery;
    if (url::in_encode_set(c, url::EncodeSet::Fragment)) table[b] |= kChangedInFragment;
  }
  return table;
}();

// Whether the path segment that starts at `from` (after its "/") is a "."
// or ".." segment.
inline bool is_dot_segment_at(const char* text, std::size_t from, std::size_t size) {
  std::size_t end = from;
  while (end < size && text[end] != '/' && text[end] != '?' && text[end] != '#') ++end;
  return url::is_dot_segment(std::string_view(text + from, end - from));
}

inline bool is_serialized_tail_scalar(const char* text, std::size_t size) {
  if (size == 0 || text[0] != '/') return false;
  std::size_t i = 0;
  for (; i < size && text[i] != '?' && text[i] != '#'; ++i) {
    const char c = text[i];
    if (kTailBytes[static_cast<unsigned char>(c)] & kChangedInPath) return false;
    if (c == '/' && i + 1 < size && (text[i + 1] == '.' || text[i + 1] == '%') &&
        is_dot_segment_at(text, i + 1, size))
      return false;
  }
  if (i < size && text[i] == '?') {
    for (++i; i < size && text[i] != '#'; ++i)
      if (kTailBytes[static_cast<unsigned char>(text[i])] & kChangedInQuery) return false;
  }
  if (i < size && text[i] == '#') {
    for (++i; i < size; ++i)
      if (kTailBytes[static_cast<unsigned char>(text[i])] & kChangedInFragment) return false;
  }
  return true;
}

#if defined(__SSE2__)

// True when the tail from `from` to `size` may need the URL parser: it
// holds a byte that any part of it would change, or a "/" directly before
// "." or "%". The bytes before `from` are read, never judged: a tail that
// ends the whole address is read in blocks that end with it, and only an
// address shorter than a block is copied.
inline bool may_change_tail(const char* text, std::size_t from, std::size_t size) {
  using namespace ::tessary::scan::sse2;
  for (std::size_t i = from; i < size; i += 16) {
    const Block block = block_at(text, i, size);
    const __m128i v = block.bytes;
    // Below "#" (C0 controls, the blank, "!" and "); bytes from 0x80 up
    // are negative. "!" needs nothing, and costs only the plain loop.
    const __m128i low = _mm_cmplt_epi8(v, _mm_set1_epi8('#'));
    // < and >, \ and ^, } and DEL differ only in bit 1.
    const __m128i v2 = _mm_or_si128(v, _mm_set1_epi8(2));
    const __m128i paired = _mm_or_si128(_mm_or_si128(eq(v2, '>'), eq(v2, '^')), eq(v2, 0x7F));
    const __m128i single = _mm_or_si128(_mm_or_si128(eq(v, '`'), eq(v, '\'')), eq(v, '{'));
    // A "." or "%" after a "/" of the same block; one after the last byte
    // of the block before is looked at on its own.
    const __m128i after_slash =
        _mm_and_si128(_mm_slli_si128(eq(v, '/'), 1), _mm_or_si128(eq(v, '.'), eq(v, '%')));
    const __m128i changed =
        _mm_or_si128(_mm_or_si128(paired, single), _mm_or_si128(low, after_slash));
    if (mask(changed, block, i, size) != 0) return true;
    if (block.shift == 0 && i != from && text[i - 1] == '/' && (text[i] == '.' || text[i] == '%'))
      return true;
  }
  return false;
}

// Whether the tail from `from` to `size` of `text` is written as the URL
// parser writes it; the bytes before `from` (the address up to its tail)
// may be read.
inline bool is_serialized_tail(const char* text, std::size_t from, std::size_t size) {
  if (from == size || text[from] != '/') return false;
  return !may_change_tail(text, from, size) || is_serialized_tail_scalar(text + from, size - from);
}

#else

inline bool is_serialized_tail(const char* text, std::size_t from, std::size_t size) {
  return is_serialized_tail_scalar(text + from, size - from);
}

#endif

inline bool is_serialized_tail(const char* text, std::size_t size) {
  return is_serialized_tail(text, 0, size);
}

}  // namespace tessary::filter_engine
