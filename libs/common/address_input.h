// What both address parsers (the address methods' and the filter engine's)
// do to an address before reading it, as the URL Standard does: C0 controls
// and spaces at either end are cut off, and ASCII tab, line feed and
// carriage return are dropped wherever they stand, as if they were not
// there. Most addresses hold none of the latter: one scan finds that out,
// sixteen bytes at a time, and only an address that holds one is copied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "common/block_scan.h"

namespace tessary {

constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

constexpr bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// `text` without the C0 controls and spaces at either end.
constexpr std::string_view trim_c0_controls_and_spaces(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_c0_control_or_space(text[begin])) ++begin;
  while (end > begin && is_c0_control_or_space(text[end - 1])) --end;
  return std::string_view(text.data() + begin, end - begin);
}

namespace scan {

// The position of the first tab, line feed or carriage return of `text`
// (`size` bytes), or kNotFound.
inline std::size_t find_tab_or_newline_scalar(const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (is_tab_or_newline(text[i])) return i;
  return kNotFound;
}

#if defined(__SSE2__)

inline std::size_t find_tab_or_newline(const char* text, std::size_t size) {
  using namespace sse2;
  return find_first(text, size, [](__m128i v) {
    return _mm_or_si128(_mm_or_si128(eq(v, '\t'), eq(v, '\n')), eq(v, '\r'));
  });
}

#else

inline std::size_t find_tab_or_newline(const char* text, std::size_t size) {
  return find_tab_or_newline_scalar(text, size);
}

#endif

}  // namespace scan

// `text` itself when it holds no tab, line feed or carriage return; else
// its other bytes, in order, kept in `storage` (which `text` may view: the
// bytes are gathered apart before `storage` is replaced).
inline std::string_view without_tabs_and_newlines(std::string_view text, std::string& storage) {
  const std::size_t first = scan::find_tab_or_newline(text.data(), text.size());
  if (first == scan::kNotFound) return text;
  std::string kept;
  kept.reserve(text.size() - 1);
  kept.append(text.data(), first);
  for (const char c : text.substr(first + 1))
    if (!is_tab_or_newline(c)) kept.push_back(c);
  storage = std::move(kept);
  return storage;
}

}  // namespace tessary
