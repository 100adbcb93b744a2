// The parts of a downloaded file's name that the download check looks at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary::downloads {

// The last named component of a path: trailing slashes and backslashes are
// dropped, then everything up to the last remaining separator.
std::string_view base_name(std::string_view filename);

// The base name of `filename` as a file system would store it: C file
// interfaces end a name at its first NUL, and Windows drops trailing dots
// and blanks and reads "name::$DATA" as the default data stream of "name"
// ("invoice.exe. ", "invoice.exe::$DATA" and "invoice.exe" NUL ".txt" are
// all stored as "invoice.exe").
std::string_view stored_base_name(std::string_view filename);

// Where the extension of a base name starts: the position of its last dot,
// unless that dot is the first or the last character (then there is none).
std::optional<std::size_t> extension_dot(std::string_view base);

// The extension after that dot with ASCII letters lowered, or nullopt.
std::optional<std::string> file_extension(std::string_view base);

// The part between the dot before the extension's dot and the extension's
// dot as a reader sees it ("pdf" in "invoice.pdf.exe" and in
// "invoice.pdf\u00A0.exe"): without blanks and characters that show as
// nothing at either end, ASCII letters lowered. nullopt when
// there is no earlier dot, it is the base name's first character, or
// nothing is left of the part.
std::optional<std::string> inner_extension(std::string_view base, std::size_t extension_dot);

// True when the name holds a bidirectional control character: U+061C,
// U+200E, U+200F, U+202A to U+202E or U+2066 to U+2069.
bool has_bidi_control(std::string_view text);

}  // namespace tessary::downloads
