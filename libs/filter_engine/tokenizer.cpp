#include "filter_engine/tokenizer.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdlib>

#include "common/text.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {

void TokenBuffer::push(std::uint64_t token) {
  if (count_ >= kTokenBufferSize) std::abort();
  tokens_[count_++] = token;
}

namespace {

// ASCII token characters: letters, digits and "%".
constexpr std::array<bool, 128> kAsciiTokenChars = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c)
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%';
  return table;
}();

}  // namespace

bool is_token_char(char32_t c) {
  if (c < 0x80) return kAsciiTokenChars[c];
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void tokenize(std::string_view text, TokenEdges edges, TokenBuffer& buffer) {
  const std::size_t size = text.size();
  char32_t preceding = 0;  // the last separator seen; 0: none
  std::size_t pos = 0;
  while (pos < size) {
    if (buffer.size() >= kTokenBufferSize - 1) return;
    // Outside a token: a separator, or the first character of a token.
    const std::size_t first = pos;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      if (!kAsciiTokenChars[static_cast<unsigned char>(text[pos])]) {
        preceding = static_cast<unsigned char>(text[pos]);
        ++pos;
        continue;
      }
    } else {
      const char32_t c = decode_utf8(text, pos);
      if (!is_token_char(c)) {
        preceding = c;
        continue;
      }
      pos = first;
    }
    // A run of token characters from `first`; ASCII ones (nearly all) in a
    // tight loop.
    std::size_t end = size;
    char32_t separator = 0;
    while (pos < size) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte < 0x80) {
        if (kAsciiTokenChars[byte]) {
          ++pos;
          continue;
        }
        end = pos++;
        separator = byte;
        break;
      }
      const std::size_t at = pos;
      const char32_t c = decode_utf8(text, pos);
      if (!is_token_char(c)) {
        end = at;
        separator = c;
        break;
      }
    }
    if (end == size) {
      // The run reaches the end of the text.
      if (!edges.skip_last && size - first > 1 && preceding != '*') buffer.push(seahash(text.substr(first)));
      return;
    }
    if ((first != 0 || !edges.skip_first) && end - first > 1 && separator != '*' && preceding != '*')
      buffer.push(seahash(text.substr(first, end - first)));
    preceding = separator;
  }
}

}  // namespace tessary::filter_engine
