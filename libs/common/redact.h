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

}  // namespace tessary
