// Inside the parser library: the byte scans that every address goes
// through, sixteen bytes at a time where SSE2 is there (always on x86-64),
// with a plain loop for other machines. Each scan has its plain form under
// a `_scalar` name as well, so that tests can hold the two side by side.
//
// A scan reads `text` from `from` to `end`, and may read ahead up to `size`
// (the bytes that are there to read, at least `end`): the rest of the
// input lies beyond most components, so a block of sixteen bytes rarely
// needs copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ascii.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessary::url::scan {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// ----- the plain forms --------------------------------------------------------

// No byte below 0x21 or above 0x7F: nothing to trim, remove or replace
// before parsing.
inline bool is_printable_ascii_scalar(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(text[i]) - 0x21u > 0x7Fu - 0x21u) return false;
  return true;
}

// Where an authority ends, and the marks inside it that the parser needs.
struct Authority {
  std::size_t end = 0;                // first "/", "?", "#" (and "\" in special addresses), or `size`
  std::size_t last_at = kNotFound;    // the last "@" before `end`
  std::size_t port_colon = kNotFound;  // the first ":" after that "@" (or `from`) before `end`
  bool has_bracket = false;           // a "[" before `end`: the ":" may be inside an IPv6 address
};

inline Authority find_authority_scalar(const char* text, std::size_t from, std::size_t size,
                                       bool special) {
  Authority found;
  std::size_t i = from;
  for (; i < size; ++i) {
    const char c = text[i];
    if (c == '/' || c == '?' || c == '#' || (special && c == '\\')) break;
    if (c == '@') {
      found.last_at = i;
      found.port_colon = kNotFound;
    } else if (c == ':' && found.port_colon == kNotFound) {
      found.port_colon = i;
    } else if (c == '[') {
      found.has_bracket = true;
    }
  }
  found.end = i;
  return found;
}

// Plain domains: every byte from `from` to `end` an ASCII letter, digit, "."
// or "-". For such a domain, lowers the letters of `lowered` (a copy of those
// bytes) and answers true; answers false, with `lowered` partly done, for
// anything else. `has_dash` tells whether a "-" was seen, the only way a label
// can begin with "xn--".
inline bool is_plain_domain_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
inline bool lower_plain_domain_scalar(const char* text, std::size_t from, std::size_t end,
                                      char* lowered, bool& has_dash) {
  bool dash = false;
  for (std::size_t i = from; i < end; ++i) {
    const char c = ascii_lower(text[i]);
    if (!is_plain_domain_byte(c)) return false;
    dash |= c == '-';
    lowered[i - from] = c;
  }
  has_dash = dash;
  return true;
}

// A path that needs no work byte by byte: from `from` (the first byte of a
// segment) to the first "?" or "#" or `size`, with no byte that the path
// encoding changes, no "%", no "\" and no segment that begins with "." (it
// may be a "." or ".." segment). Answers where it ends, or kNotFound when the
// path needs the segment-by-segment reading.
inline bool is_plain_path_byte(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return false;
  switch (c) {
    case '"': case '<': case '>': case '^': case '`': case '{': case '}': case '%': case '\\':
      return false;
    default:
      return true;
  }
}
inline std::size_t find_plain_path_end_scalar(const char* text, std::size_t from, std::size_t size) {
  bool segment_start = true;
  for (std::size_t i = from; i < size; ++i) {
    const char c = text[i];
    if (c == '?' || c == '#') return i;
    if (!is_plain_path_byte(static_cast<unsigned char>(c)) || (segment_start && c == '.'))
      return kNotFound;
    segment_start = c == '/';
  }
  return size;
}

// Bytes that no query, fragment or path encoding changes: printable ASCII
// other than " # < > ' ` ? ^ { }. Answers where the first other byte from
// `from` on stands, or `end`.
inline bool is_plain_component_byte(unsigned char c) {
  if (c < 0x21 || c > 0x7E) return false;
  switch (c) {
    case '"': case '#': case '<': case '>': case '\'': case '`': case '?': case '^': case '{': case '}':
      return false;
    default:
      return true;
  }
}
inline std::size_t skip_plain_component_scalar(const char* text, std::size_t from, std::size_t end) {
  while (from < end && is_plain_component_byte(static_cast<unsigned char>(text[from]))) ++from;
  return from;
}

#if defined(__SSE2__)

// ----- sixteen bytes at a time ------------------------------------------------

namespace detail {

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

}  // namespace detail

inline bool is_printable_ascii(const char* text, std::size_t size) {
  using namespace detail;
  for (std::size_t i = 0; i < size; i += 16) {
    const Block block = block_at(text, i, size);
    // Bytes from 0x80 up are negative.
    if (mask(_mm_cmplt_epi8(block.bytes, _mm_set1_epi8(0x21)), block, i, size) != 0) return false;
  }
  return true;
}

inline Authority find_authority(const char* text, std::size_t from, std::size_t size, bool special) {
  using namespace detail;
  Authority found;
  // "/" stands in for "\" outside special addresses, so the test is the same.
  const char backslash = special ? '\\' : '/';
  for (std::size_t i = from; i < size; i += 16) {
    const Block block = block_at(text, i, size);
    const __m128i v = block.bytes;
    const unsigned ends = mask(_mm_or_si128(_mm_or_si128(eq(v, '/'), eq(v, '?')),
                                            _mm_or_si128(eq(v, '#'), eq(v, backslash))),
                               block, i, size);
    const unsigned before_end = ends != 0 ? (1u << lowest(ends)) - 1 : 0xFFFFu;
    const unsigned ats = mask(eq(v, '@'), block, i, size) & before_end;
    unsigned colons = mask(eq(v, ':'), block, i, size) & before_end;
    if (ats != 0) {
      found.last_at = i + highest(ats);
      found.port_colon = kNotFound;
      colons &= ~((2u << highest(ats)) - 1);
    }
    if (colons != 0 && found.port_colon == kNotFound) found.port_colon = i + lowest(colons);
    if (mask(eq(v, '['), block, i, size) & before_end) found.has_bracket = true;
    if (ends != 0) {
      found.end = i + lowest(ends);
      return found;
    }
  }
  found.end = size;
  return found;
}

inline bool lower_plain_domain(const char* text, std::size_t from, std::size_t end,
                               std::size_t size, char* lowered, bool& has_dash) {
  using namespace detail;
  unsigned dashes = 0;
  for (std::size_t i = from; i < end; i += 16) {
    const Block block = block_at(text, i, size);
    const __m128i v = block.bytes;
    const __m128i upper = in_range(v, 'A', 'Z');
    const __m128i plain = _mm_or_si128(_mm_or_si128(in_range(v, 'a', 'z'), in_range(v, '0', '9')),
                                       _mm_or_si128(_mm_or_si128(eq(v, '.'), eq(v, '-')), upper));
    const unsigned all = end - i < 16 ? (1u << (end - i)) - 1 : 0xFFFFu;
    if (mask(plain, block, i, end) != all) return false;
    dashes |= mask(eq(v, '-'), block, i, end);
    // Host names are mostly written in lower case: mend the capitals one by
    // one.
    for (unsigned caps = mask(upper, block, i, end); caps != 0; caps &= caps - 1)
      lowered[i - from + lowest(caps)] += 32;
  }
  has_dash = dashes != 0;
  return true;
}

inline std::size_t find_plain_path_end(const char* text, std::size_t from, std::size_t size) {
  using namespace detail;
  // Set when the block's first byte begins a segment (after a "/", or at `from`).
  unsigned after_slash = 1;
  for (std::size_t i = from; i < size; i += 16) {
    const Block block = block_at(text, i, size);
    const __m128i v = block.bytes;
    // " and blank, < and >, \ and ^, } and DEL differ only in bit 1.
    const __m128i v2 = _mm_or_si128(v, _mm_set1_epi8(2));
    const __m128i paired = _mm_or_si128(_mm_or_si128(eq(v2, '"'), eq(v2, '>')),
                                        _mm_or_si128(eq(v2, '^'), eq(v2, 0x7F)));
    const __m128i single = _mm_or_si128(_mm_or_si128(eq(v, '`'), eq(v, '{')),
                                        _mm_or_si128(eq(v, '%'), _mm_cmplt_epi8(v, _mm_set1_epi8(0x21))));
    const unsigned stops = mask(_mm_or_si128(eq(v, '?'), eq(v, '#')), block, i, size);
    const unsigned slashes = mask(eq(v, '/'), block, i, size);
    const unsigned dots = mask(eq(v, '.'), block, i, size) & ((slashes << 1) | after_slash);
    const unsigned bad = mask(_mm_or_si128(paired, single), block, i, size) | dots;
    if (stops != 0) {
      const unsigned first = lowest(stops);
      return (bad & ((1u << first) - 1)) != 0 ? kNotFound : i + first;
    }
    if (bad != 0) return kNotFound;
    after_slash = (slashes >> 15) & 1;
  }
  return size;
}

inline std::size_t skip_plain_component(const char* text, std::size_t from, std::size_t end) {
  using namespace detail;
  for (std::size_t i = from; i < end; i += 16) {
    const Block block = block_at(text, i, end);
    const __m128i v = block.bytes;
    // " and blank, < and >, } and DEL differ only in bit 1; the blank and
    // DEL are caught again below. "^" goes alone, as "\" stays.
    const __m128i v2 = _mm_or_si128(v, _mm_set1_epi8(2));
    const __m128i paired = _mm_or_si128(_mm_or_si128(eq(v2, '"'), eq(v2, '>')),
                                        _mm_or_si128(eq(v, '^'), eq(v2, 0x7F)));
    const __m128i single = _mm_or_si128(_mm_or_si128(eq(v, '#'), eq(v, '\'')),
                                        _mm_or_si128(_mm_or_si128(eq(v, '`'), eq(v, '?')), eq(v, '{')));
    const unsigned stops = mask(_mm_or_si128(_mm_or_si128(paired, single), control_or_high(v)), block, i, end);
    if (stops != 0) return i + lowest(stops);
  }
  return end;
}

#else

inline bool is_printable_ascii(const char* text, std::size_t size) {
  return is_printable_ascii_scalar(text, size);
}
inline Authority find_authority(const char* text, std::size_t from, std::size_t size, bool special) {
  return find_authority_scalar(text, from, size, special);
}
inline bool lower_plain_domain(const char* text, std::size_t from, std::size_t end, std::size_t,
                               char* lowered, bool& has_dash) {
  return lower_plain_domain_scalar(text, from, end, lowered, has_dash);
}
inline std::size_t find_plain_path_end(const char* text, std::size_t from, std::size_t size) {
  return find_plain_path_end_scalar(text, from, size);
}
inline std::size_t skip_plain_component(const char* text, std::size_t from, std::size_t end) {
  return skip_plain_component_scalar(text, from, end);
}

#endif

}  // namespace tessary::url::scan
