// Inside the parser library: the byte scans that every address goes
// through, sixteen bytes at a time where SSE2 is there (always on x86-64),
// with a plain loop for other machines. Each scan has its plain form under
// a `_scalar` name as well, so that tests can hold the two side by side.
// How a scan reads its text, and the sixteen-byte blocks the scans are made
// of, are in common/block_scan.h; the authority scan, which the filter
// engine's request parser uses too, is in common/authority_scan.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/ascii.h"
#include "common/authority_scan.h"
#include "common/block_scan.h"

namespace tessary::url::scan {

using ::tessary::scan::Authority;
using ::tessary::scan::find_authority;
using ::tessary::scan::find_authority_scalar;
using ::tessary::scan::kNotFound;

// ----- the plain forms --------------------------------------------------------

// No byte below 0x21 or above 0x7F: nothing to trim, remove or replace
// before parsing.
inline bool is_printable_ascii_scalar(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (static_cast<unsigned char>(text[i]) - 0x21u > 0x7Fu - 0x21u) return false;
  return true;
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

inline bool is_printable_ascii(const char* text, std::size_t size) {
  using namespace ::tessary::scan::sse2;
  for (std::size_t i = 0; i < size; i += 16) {
    const Block block = block_at(text, i, size);
    // Bytes from 0x80 up are negative.
    if (mask(_mm_cmplt_epi8(block.bytes, _mm_set1_epi8(0x21)), block, i, size) != 0) return false;
  }
  return true;
}

inline bool lower_plain_domain(const char* text, std::size_t from, std::size_t end,
                               std::size_t size, char* lowered, bool& has_dash) {
  using namespace ::tessary::scan::sse2;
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
  using namespace ::tessary::scan::sse2;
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
  using namespace ::tessary::scan::sse2;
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
