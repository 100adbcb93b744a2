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

// U+002E FULL STOP and the characters a reader takes for one or a row of
// them: those whose confusable skeleton is made of full stops (U+2024 ONE
// DOT LEADER, the Arabic-Indic zeros U+0660 and U+06F0, the Syriac full
// stops, U+2026 HORIZONTAL ELLIPSIS, ...) and those whose compatibility
// form is, but for the vertical presentation forms, which are drawn turned
// (U+FF0E FULLWIDTH FULL STOP, U+FE52 SMALL FULL STOP).
bool reads_as_dot(char32_t c);

// The extension a reader sees before the real one ("pdf" in
// "invoice.pdf.exe"): the nearest part, walking back from the extension's
// dot over parts separated by characters that read as a dot, that shows
// something ("invoice.pdf..exe", "invoice.pdf. .exe",
// "invoice\u2024pdf.exe"). It is read as a reader sees it: without the
// characters that show as nothing and without control characters (tabs
// among them), wherever they stand ("invoice.pd\u200Bf.exe",
// "invoice.pdf\u0001.exe"), and without blanks at either end
// ("invoice.pdf\u2800.exe"); other blanks inside it stay ("report.p df.exe"
// holds "p df"). Its letters are kept as written:
// reads_as_document_or_media compares them. nullopt when no part after a
// dot shows anything, the name itself being no extension ("my..exe",
// "invoice. .exe"), or when nothing but dots stands before the part that
// does, as in a hidden-file name (".pdf.exe", "..pdf.exe").
std::optional<std::string> inner_extension(std::string_view base, std::size_t extension_dot);

// True when `inner`, an inner extension as found above, names a document or
// media type as a reader sees its letters: its compatibility form with case
// folded is one of those extensions ("ｐｄｆ", "ＰＤＦ" and "Pdf" give "pdf"),
// or the confusable skeleton of that form or of the letters as written is
// the skeleton of one (Cyrillic U+0440 in "рdf" looks like "p", "I" in
// "xIs" like "l", "rn" in "rnp4" like "m"). Letters are what is compared: a
// blank inside keeps the part from naming a type ("p df"), and so does a
// word ("файл") or a number ("2024").
bool reads_as_document_or_media(std::string_view inner);

// True when the name holds a bidirectional control character: U+061C,
// U+200E, U+200F, U+202A to U+202E or U+2066 to U+2069.
bool has_bidi_control(std::string_view text);

}  // namespace tessary::downloads
