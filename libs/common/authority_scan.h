// Where the authority of an address ends, and the marks inside it that a
// parser needs: the one scan both address parsers (the address methods' and
// the filter engine's) find user information, host and port with.
#pragma once

#include <cstddef>

#include "common/block_scan.h"

namespace tessary::scan {

struct Authority {
  std::size_t end = 0;                 // first "/", "?", "#" (and "\" in special addresses), or `size`
  std::size_t last_at = kNotFound;     // the last "@" before `end`
  std::size_t port_colon = kNotFound;  // the first ":" after that "@" (or `from`) before `end`
  bool has_bracket = false;            // a "[" before `end`: the ":" may be inside an IPv6 address
};

// The authority that starts at `from` in `text` (`size` bytes), in an
// address of a special scheme or not.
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

#if defined(__SSE2__)

inline Authority find_authority(const char* text, std::size_t from, std::size_t size, bool special) {
  using namespace sse2;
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

#else

inline Authority find_authority(const char* text, std::size_t from, std::size_t size, bool special) {
  return find_authority_scalar(text, from, size, special);
}

#endif

}  // namespace tessary::scan
