// Small text helpers shared by the components: UTF-8 checks and Unicode
// white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessary {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view text);

// Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// Decodes one code point at `pos`, advancing it; a byte that does not start a
// well-formed sequence gives U+FFFD and advances by one.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// Removes leading and trailing Unicode White_Space (bytes that are not
// UTF-8 are never white space).
std::string_view trim_unicode_white_space(std::string_view text);

// Overwrites `size` bytes with zeros in writes the compiler keeps, for
// buffers that held secrets.
void wipe_memory(void* data, std::size_t size);

// Appends the UTF-8 form of `c`.
template <class Out>
void append_utf8(Out& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace tessary
