// Files and directories that only their owner may read. The data directory
// holds profile ids, times, counts and URL hashes in the clear; nobody but
// the user running the core has any business with them.
//
// Below the data directory nothing is reached through a symbolic link: a
// link planted there could send a database outside the directory, make two
// profiles share one file, or have the core narrow the mode of a file that is
// not its own. Every name is therefore opened relative to an open directory
// handle and without following a final link, and every mode change is made
// through a descriptor. The data directory itself, and the folders above it,
// are the user's choice and may be links.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/expected.h"

namespace tessary::storage {

// Why a name under the data directory could not be used.
struct PathFailure {
  bool symbolic_link = false;  // the name is a link, which is never followed
  std::string text;            // the system's text, or a description of our own
};

// An open directory, closed when dropped. `path()` is its absolute path with
// no symbolic link in it, so that a name joined to it reaches this very
// directory; `label()` is how errors name it: empty for the data directory,
// "<name>/" for a folder below it.
class Directory {
 public:
  // Opens the directory at `path` (an empty path is the working directory),
  // following links on the way: the path is the caller's to choose.
  static Expected<Directory, PathFailure> open(std::string_view path);

  Directory(Directory&& other) noexcept;
  Directory& operator=(Directory&& other) noexcept;
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory();

  // The folder `name` inside this one, created with mode 0700 (whatever the
  // umask) when it is missing; an existing folder keeps its mode. A link or
  // anything but a directory under that name is refused.
  Expected<Directory, PathFailure> make_private_subdir(std::string_view name) const;

  // The existing folder `name` inside this one; a link or anything but a
  // directory under that name is refused.
  Expected<Directory, PathFailure> open_subdir(std::string_view name) const;

  // Removes the empty folder `name`, never a link; anything still inside
  // keeps it in place. Best effort: failures are not reported.
  void remove_subdir(std::string_view name) const;
  // Removes the file `name`, or the link of that name itself. Best effort.
  void remove_file(std::string_view name) const;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& label() const { return label_; }
  // `path()` joined with `name`.
  std::string path_of(std::string_view name) const;

 private:
  Directory(int fd, std::string path, std::string label)
      : fd_(fd), path_(std::move(path)), label_(std::move(label)) {}

  int fd_ = -1;
  std::string path_;
  std::string label_;
};

// What `make_file_private` does about a file that is not there.
enum class IfMissing : std::uint8_t {
  Leave,   // a missing file is fine
  Create,  // it is created empty, with mode 0600
};

// Makes the file `name` in `dir` private (0600) through a descriptor opened
// without following links; a missing one is left or created as `if_missing`
// says. A link, or anything but a regular file, is refused. A file that
// already has mode 0600 is not opened at all, so that the descriptors SQLite
// holds on it keep their locks.
Expected<void, PathFailure> make_file_private(const Directory& dir, std::string_view name,
                                              IfMissing if_missing);

// `make_file_private` leaving a missing file missing, for the file at
// `path`, its folder opened as `Directory::open` does.
Expected<void, std::string> restrict_file_to_owner(const std::string& path);

// Creates `path` and every missing parent with permission bits 0700 (exactly:
// whatever the umask). An existing directory is fine and keeps its own mode.
// An empty path creates nothing. The error is the system's text,
// "{description} (os error {number})".
Expected<void, std::string> create_private_dir_all(std::string_view path);

// StorageFailure "A symbolic link was found in the data directory and was
// not followed." with "file" = `label` (the name below the data directory).
CoreError symbolic_link_error(std::string_view label);

// "{strerror(number)} (os error {number})".
std::string os_error_text(int number);

}  // namespace tessary::storage
