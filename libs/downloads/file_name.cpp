#include "downloads/file_name.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "common/ascii.h"
#include "common/confusable.h"
#include "common/text.h"
#include "downloads/file_types.h"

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

// A part of a name as a reader sees it (text_as_shown), without its control
// characters wherever they stand: a shell draws a control as nothing or as
// a placeholder that is no letter, so the letters around it are read as
// one word ("pd" U+0001 "f" is "pdf"). Bytes that are not UTF-8 are kept.
std::string part_as_shown(std::string_view part) {
  std::string letters;
  letters.reserve(part.size());
  for (std::size_t pos = 0; pos < part.size();) {
    const std::size_t start = pos;
    if (!is_control_character(decode_utf8(part, pos))) letters.append(part, start, pos - start);
  }
  return text_as_shown(letters);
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
    std::string shown = part_as_shown(before.substr(dot->end, part_end - dot->end));
    part_end = dot->start;
    if (shown.empty()) continue;
    if (only_dots(before.substr(0, part_end))) return std::nullopt;
    return shown;
  }
  return std::nullopt;
}

namespace {

// The compatibility form with case folded (NFKC_Casefold): full-width and
// other compatibility letters become the plain ones, capitals small ones.
std::optional<std::string> compatibility_folded(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status) || text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  std::string folded;
  icu::StringByteSink<std::string> sink(&folded);
  normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                            nullptr, status);
  if (U_FAILURE(status)) return std::nullopt;
  return folded;
}

// The skeletons of the document and media extensions, sorted. A skeleton is
// compared with skeletons only: it maps letters to the ones they look like
// ("m" to "rn", "0" to "O"), so "mp3" is not its own skeleton.
const std::vector<std::string>& document_or_media_skeletons() {
  static const std::vector<std::string> skeletons = [] {
    std::vector<std::string> out;
    for (const FileType& type : file_types()) {
      if (type.group != TypeGroup::DocumentOrMedia) continue;
      if (std::optional<std::string> s = confusable_skeleton(type.extension)) out.push_back(std::move(*s));
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return skeletons;
}

bool looks_like_document_or_media(std::string_view text) {
  const std::optional<std::string> s = confusable_skeleton(text);
  if (!s) return false;
  const std::vector<std::string>& known = document_or_media_skeletons();
  return std::binary_search(known.begin(), known.end(), *s);
}

}  // namespace

bool reads_as_document_or_media(std::string_view inner) {
  const std::optional<std::string> folded = compatibility_folded(inner);
  if (folded && (is_document_or_media_extension(*folded) || looks_like_document_or_media(*folded))) {
    return true;
  }
  // Case folding and compatibility forms can part a letter from the one it
  // looks like: "I" folds to "i" yet looks like "l", U+017F LONG S becomes
  // "s" yet looks like "f". The letters as written are looked at too.
  return looks_like_document_or_media(inner);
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
