// Files and directories that only their owner may read. The data directory
// holds profile ids, times, counts and URL hashes in the clear; nobody but
// the user running the core has any business with them.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"

namespace tessary::storage {

// Creates `path` and every missing parent with permission bits 0700 (exactly:
// whatever the umask). An existing directory is fine and keeps its own mode.
// An empty path creates nothing. The error is the system's text,
// "{description} (os error {number})".
Expected<void, std::string> create_private_dir_all(std::string_view path);

// Sets the permission bits of an existing file to 0600. A missing file is
// fine. The error is as above.
Expected<void, std::string> restrict_file_to_owner(const std::string& path);

// "{strerror(number)} (os error {number})".
std::string os_error_text(int number);

}  // namespace tessary::storage
