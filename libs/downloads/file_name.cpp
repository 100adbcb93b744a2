#include "downloads/file_name.h"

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

std::optional<std::string> inner_extension(std::string_view base, std::size_t extension_dot) {
  if (extension_dot == 0) return std::nullopt;
  const std::size_t dot = base.rfind('.', extension_dot - 1);
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // A shell that hides the extension shows "invoice.pdf " for
  // "invoice.pdf .exe": blanks and characters that show as nothing do not
  // change what the name seems to be.
  const std::string_view inner =
      trim_blanks_and_ignorables(base.substr(dot + 1, extension_dot - dot - 1));
  if (inner.empty()) return std::nullopt;
  return ascii_lowered(inner);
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
