// Small text helpers shared by the components: UTF-8 checks, Unicode white
// space, blanks and the characters that show as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessary {

// What a byte says about the UTF-8 sequence it starts: the sequence's
// length in bytes (1 for ASCII, 0 for a byte that starts none), and the
// range the second byte must fall in so that the sequence is neither an
// overlong form, nor a surrogate, nor past U+10FFFF. Every later byte is a
// continuation byte, 0x80 to 0xBF.
struct Utf8Lead {
  std::size_t length = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
};

constexpr Utf8Lead utf8_lead(unsigned char byte) {
  if (byte < 0x80) return {1};
  if (byte >= 0xC2 && byte <= 0xDF) return {2};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4};
  return {0};
}

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view text);

// General category Cc: the C0 controls U+0000 to U+001F, DEL and the C1
// controls U+0080 to U+009F.
constexpr bool is_control_character(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// True for a character that does not show as itself in text a user reads:
// controls, format characters (the bidirectional controls, zero-width
// space and joiners among them), line and paragraph separators, private-use
// and unassigned code points (noncharacters included), and the other
// characters that show as nothing (variation selectors, Hangul fillers).
// Such a character can turn the text around it, break it over lines, or
// stand unseen between letters.
bool is_hidden_character(char32_t c);

// Decodes one code point at `pos`, advancing it; a byte that does not start a
// well-formed sequence gives U+FFFD and advances by one.
char32_t decode_utf8(std::string_view text, std::size_t& pos);

// The first `max_bytes` bytes of `text`, or fewer so that the cut does not
// fall inside a UTF-8 sequence; `text` itself when it is no longer.
constexpr std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// Removes leading and trailing Unicode White_Space (bytes that are not
// UTF-8 are never white space).
std::string_view trim_unicode_white_space(std::string_view text);

// What shows as a blank: Unicode White_Space, and the characters that
// draw nothing where a character would stand though Unicode gives them
// neither White_Space nor Default_Ignorable_Code_Point: U+2800 BRAILLE
// PATTERN BLANK, the Egyptian hieroglyph blanks U+13441 and U+13442,
// U+16FE4 KHITAN SMALL SCRIPT FILLER and U+1D159 MUSICAL SYMBOL NULL
// NOTEHEAD.
bool is_blank_character(char32_t c);

// Unicode Default_Ignorable_Code_Point: what shows as nothing at all
// (zero-width spaces and joiners, soft hyphens, byte order marks, variation
// selectors, bidirectional marks, Hangul fillers, tags, ...).
bool is_default_ignorable(char32_t c);

// A blank or a character that shows as nothing: is_blank_character or
// is_default_ignorable.
bool is_blank_or_ignorable(char32_t c);

// Removes leading and trailing blanks and characters that show as nothing,
// so that what is left starts and ends with something a reader sees (bytes
// that are not UTF-8 are never removed).
std::string_view trim_blanks_and_ignorables(std::string_view text);

// `text` as a reader sees it: without the characters that show as nothing,
// wherever they stand, and without blanks at either end. Blanks between
// characters that show stay, since they show as a gap ("p df" is not
// "pdf"). Empty when nothing of `text` shows. Bytes that are not UTF-8 are
// kept as they are.
std::string text_as_shown(std::string_view text);

// `text` between double quotes, on one line and with every character visible:
// backslash escapes for quotes, backslashes, tabs, line breaks and NUL, and
// \u{hex} for every other character that does not print (controls, format
// and bidirectional marks, separators, unassigned code points). Bytes that
// are not UTF-8 show as U+FFFD.
std::string quoted_for_message(std::string_view text);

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
