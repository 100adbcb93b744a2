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
// other form). A URL loses everything up to its last "@" before its host is
// looked for, since user information may hold "/", "?" or "#"; the count N
// is of what follows the host then.
std::string redact_for_diagnostics(std::string_view text);

// Caller text that a message repeats, with the user information of every
// address in it removed. After the text's first "//" (slashes or
// backslashes, tabs and line breaks between them ignored) nothing tells
// where user information ends, so everything from there to the text's last
// "@" goes, later addresses and any "/", "?" or "#" included
// ("https://u:pw#x@h/" becomes "https://h/", and "https://h/@me" becomes
// "https://me"). Before that "//", and in text without one, an authority
// begins at the start of the text (text that begins like a host,
// "user:secret@host/...") and after a ":" with any run of slashes,
// backslashes, tabs or line breaks after it, and ends before the next "/",
// "?" or "#"; everything from its start to its last "@" goes. Text without
// an "@" comes back unchanged. Some text loses more than its user
// information, but none keeps any that follows a "//".
std::string without_user_info(std::string_view text);

}  // namespace tessary
