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

void tokenize(std::string_view text, bool skip_first, bool skip_last, TokenBuffer& buffer) {
  bool inside = false;
  std::size_t start = 0;
  char32_t preceding = 0;  // the separator before the current token; 0: none
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (buffer.size() >= kTokenBufferSize - 1) return;
    const std::size_t at = pos;
    char32_t c;
    bool token_char;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      c = static_cast<unsigned char>(text[pos]);
      token_char = kAsciiTokenChars[c];
      ++pos;
    } else {
      c = decode_utf8(text, pos);
      token_char = is_token_char(c);
    }
    if (token_char) {
      if (!inside) {
        inside = true;
        start = at;
      }
      continue;
    }
    if (inside) {
      inside = false;
      if ((start != 0 || !skip_first) && at - start > 1 && c != '*' && preceding != '*')
        buffer.push(seahash(text.substr(start, at - start)));
    }
    preceding = c;
  }
  if (!skip_last && inside && text.size() - start > 1 && preceding != '*')
    buffer.push(seahash(text.substr(start)));
}

}  // namespace tessary::filter_engine
