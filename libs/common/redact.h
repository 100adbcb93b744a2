// Reduction of diagnostic values to what helps support without carrying
// addresses, file paths or long user data.
#pragma once

#include <string>
#include <string_view>

namespace tessary {

// Trims Unicode white space, then: a URL becomes "scheme://host" (plus
// "/[N chars]" when a path, query or fragment follows), a file path becomes
// "[path len=N ext=E]", other text over 64 bytes "[redacted len=N]", and
// shorter text loses everything up to its last "@" (user information in any
// other form).
std::string redact_for_diagnostics(std::string_view text);

// Caller text that a message repeats, with the user information of every
// address in it removed: in "scheme://user:secret@host/..." and in text that
// begins like a host ("user:secret@host/..."), everything from the start of
// the authority to its last "@" goes. An authority begins at the start of the
// text and after a ":" with any run of slashes, backslashes, tabs or line
// breaks after it, and ends before the next "/", "?" or "#", which no user
// information can hold. Text without an "@" comes back unchanged; an "@" in a
// path, query or fragment stays unless a ":" before it in the same segment
// could start an authority, so some text loses more than its user information
// but none keeps any.
std::string without_user_info(std::string_view text);

}  // namespace tessary
