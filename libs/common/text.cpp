#include "common/text.h"

#include <string.h>
#include <unicode/uchar.h>

#include <charconv>

namespace tessary {

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      __builtin_memcpy(&w, s + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    const Utf8Lead lead = utf8_lead(c);
    const std::size_t len = lead.length;
    if (len == 0 || i + len > n) return false;
    if (s[i + 1] < lead.second_min || s[i + 1] > lead.second_max) return false;
    for (std::size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

bool is_unicode_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  // A byte that does not start a complete, well-formed sequence decodes as
  // U+FFFD and is stepped over alone, so any input is safe to walk.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
  unsigned char c = byte(0);
  const std::size_t len = utf8_lead(c).length;
  if (len == 1) {
    ++pos;
    return c;
  }
  if (len == 0 || pos + len > text.size() || !is_valid_utf8(text.substr(pos, len))) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
  pos += len;
  return cp;
}

bool is_blank_character(char32_t c) {
  // Characters whose glyph is empty by design: the braille cell without
  // dots, the blank quadrats of hieroglyphic text, a filler that only holds
  // a place in a Khitan block, and the notehead that stems and dots hang on
  // where no note is drawn. Unicode gives them no property that says so.
  switch (c) {
    case 0x2800:
    case 0x13441:
    case 0x13442:
    case 0x16FE4:
    case 0x1D159:
      return true;
    default:
      return is_unicode_white_space(c);
  }
}

bool is_default_ignorable(char32_t c) {
  if (c < 0x80) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

bool is_blank_or_ignorable(char32_t c) { return is_blank_character(c) || is_default_ignorable(c); }

namespace {

// `text` without the code points at either end for which `drop` holds. A
// byte that does not start a well-formed sequence reads as U+FFFD, which no
// caller drops, so any bytes are safe.
template <class Drop>
std::string_view trim_code_points(std::string_view text, Drop drop) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!drop(decode_utf8(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Step back to the first byte of the last code point.
    std::size_t first = end - 1;
    while (first > start && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) --first;
    std::size_t p = first;
    if (!drop(decode_utf8(text, p)) || p != end) break;
    end = first;
  }
  return text.substr(start, end - start);
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
  return trim_code_points(text, is_unicode_white_space);
}

std::string_view trim_blanks_and_ignorables(std::string_view text) {
  return trim_code_points(text, is_blank_or_ignorable);
}

std::string text_as_shown(std::string_view text) {
  // Once trimmed, the text starts and ends with a character that shows, and
  // dropping the ignorables keeps it, so no blank comes to stand at an end.
  text = trim_blanks_and_ignorables(text);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!is_default_ignorable(decode_utf8(text, pos))) shown.append(text, start, pos - start);
  }
  return shown;
}

bool is_hidden_character(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return false;
  const auto uc = static_cast<UChar32>(c);
  switch (u_charType(uc)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
      return true;
    default:
      return is_default_ignorable(c);
  }
}

std::string quoted_for_message(std::string_view s) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < s.size()) {
    char32_t c = decode_utf8(s, pos);
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case 0: out += "\\0"; continue;
      default: break;
    }
    // On one line every character must be seen for what it is, so blanks
    // other than the space and combining marks are written out too.
    bool printable;
    if (c < 0x80) {
      printable = c >= 0x20 && c != 0x7F;
    } else {
      printable = !is_hidden_character(c) &&
                  u_charType(static_cast<UChar32>(c)) != U_SPACE_SEPARATOR &&
                  !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
    }
    if (printable) {
      append_utf8(out, c);
    } else {
      char hex[16];
      auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16);
      out += "\\u{";
      out.append(hex, r.ptr);
      out += "}";
    }
  }
  out += "\"";
  return out;
}

}  // namespace tessary
