#include "downloads/file_name.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/ascii.h"
#include "common/text.h"

namespace tessary::downloads {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string_view base_name(std::string_view filename) {
  while (!filename.empty() && is_separator(filename.back())) filename.remove_suffix(1);
  const std::size_t last = filename.find_last_of("/\\");
  return last == std::string_view::npos ? filename : filename.substr(last + 1);
}

std::string_view stored_base_name(std::string_view filename) {
  std::string_view base = base_name(filename.substr(0, filename.find('\0')));
  static constexpr std::string_view kDefaultStream = "::$data";
  while (true) {
    while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.remove_suffix(1);
    // Stream type names ignore ASCII case.
    if (base.size() < kDefaultStream.size() ||
        ascii_lowered(base.substr(base.size() - kDefaultStream.size())) != kDefaultStream)
      return base;
    base.remove_suffix(kDefaultStream.size());
  }
}

std::optional<std::size_t> extension_dot(std::string_view base) {
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) return std::nullopt;
  return dot;
}

std::optional<std::string> file_extension(std::string_view base) {
  const std::optional<std::size_t> dot = extension_dot(base);
  if (!dot) return std::nullopt;
  return ascii_lowered(base.substr(*dot + 1));
}

bool reads_as_dot(char32_t c) {
  if (c < 0x80) return c == '.';
  // What the confusable data and the compatibility forms of Unicode 15 read
  // as full stops; the tests check the list against the ICU in use.
  static constexpr char32_t kLookAlikes[] = {
      0x0660,   // ARABIC-INDIC DIGIT ZERO
      0x06F0,   // EXTENDED ARABIC-INDIC DIGIT ZERO
      0x0701,   // SYRIAC SUPRALINEAR FULL STOP
      0x0702,   // SYRIAC SUBLINEAR FULL STOP
      0x2024,   // ONE DOT LEADER
      0x2025,   // TWO DOT LEADER
      0x2026,   // HORIZONTAL ELLIPSIS
      0xA4F8,   // LISU LETTER TONE MYA TI
      0xA4FA,   // LISU LETTER TONE MYA CYA
      0xA60E,   // VAI FULL STOP
      0xFE52,   // SMALL FULL STOP
      0xFF0E,   // FULLWIDTH FULL STOP
      0x10A50,  // KHAROSHTHI PUNCTUATION DOT
      0x1D16D,  // MUSICAL SYMBOL COMBINING AUGMENTATION DOT
  };
  return std::find(std::begin(kLookAlikes), std::end(kLookAlikes), c) != std::end(kLookAlikes);
}

namespace {

// A character that reads as a dot: where its bytes start and end.
struct DotAt {
  std::size_t start, end;
};

// Every character of `text` that reads as a dot, in order; bytes that are
// not UTF-8 are stepped over one at a time, as decode_utf8 reads them.
std::vector<DotAt> dots_in(std::string_view text) {
  std::vector<DotAt> dots;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (reads_as_dot(decode_utf8(text, pos))) dots.push_back({start, pos});
  }
  return dots;
}

bool only_dots(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!reads_as_dot(decode_utf8(text, pos))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> inner_extension(std::string_view base, std::size_t extension_dot) {
  // A shell that hides the extension shows "invoice.pdf." for
  // "invoice.pdf..exe" and "invoice.pdf" for "invoice.pd\u200Bf.exe": the
  // reader takes the nearest part that shows something for the extension.
  const std::string_view before = base.substr(0, extension_dot);
  const std::vector<DotAt> dots = dots_in(before);
  std::size_t part_end = before.size();
  for (auto dot = dots.rbegin(); dot != dots.rend(); ++dot) {
    const std::string shown = text_as_shown(before.substr(dot->end, part_end - dot->end));
    part_end = dot->start;
    if (shown.empty()) continue;
    if (only_dots(before.substr(0, part_end))) return std::nullopt;
    return ascii_lowered(shown);
  }
  return std::nullopt;
}

bool has_bidi_control(std::string_view text) {
  // The UTF-8 forms: U+061C is D8 9C; U+200E/U+200F are E2 80 8E/8F; U+202A
  // to U+202E are E2 80 AA to AE; U+2066 to U+2069 are E2 81 A6 to A9.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b0 == 0xD8 && b1 == 0x9C) return true;
    if (b0 != 0xE2 || i + 2 >= text.size()) continue;
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if (b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) return true;
    if (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9) return true;
  }
  return false;
}

}  // namespace tessary::downloads
