#include "storage/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tessary::storage {

namespace {

constexpr mode_t kPrivateDirMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kModeBits = 07777;

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PathFailure system_failure(int number) { return PathFailure{false, os_error_text(number)}; }

PathFailure link_failure() { return PathFailure{true, "the name is a symbolic link"}; }

// Closes a descriptor when the scope ends.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// A single name inside a directory: no separator, not "." or "..", no NUL.
bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The failure of an open at `name` that ended with `number`: a link found
// there is reported as such, whatever error the open chose for it.
PathFailure open_failure(int dir_fd, const std::string& name, int number) {
  struct stat info {};
  if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return link_failure();
  }
  return system_failure(number);
}

// Gives the regular file open at `fd` the private mode.
Expected<void, PathFailure> narrow_open_file(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return unexpected(system_failure(errno));
  if (!S_ISREG(info.st_mode)) return unexpected(PathFailure{false, "not a regular file"});
  if ((info.st_mode & kModeBits) == kPrivateFileMode) return {};
  if (::fchmod(fd, kPrivateFileMode) != 0) return unexpected(system_failure(errno));
  return {};
}

std::pair<std::string, std::string> split_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string os_error_text(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
}

CoreError symbolic_link_error(std::string_view label) {
  return with_diagnostic(
      core_error_new(ErrorCode::StorageFailure,
                     "A symbolic link was found in the data directory and was not followed."),
      "file", label);
}

Expected<Directory, PathFailure> Directory::open(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return unexpected(system_failure(EINVAL));
  const std::string where = path.empty() ? std::string(".") : std::string(path);
  // O_PATH: names are reached through it, nothing is read from it, so a
  // folder the user may enter but not list still serves.
  ScopedFd fd(::open(where.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return unexpected(system_failure(errno));
  char* resolved = ::realpath(where.c_str(), nullptr);
  if (resolved == nullptr) return unexpected(system_failure(errno));
  std::string absolute(resolved);
  std::free(resolved);
  // The resolved path must still lead to the directory that was opened, or
  // names joined to it could reach another one.
  struct stat opened {}, named {};
  if (::fstat(fd.get(), &opened) != 0 || ::stat(absolute.c_str(), &named) != 0 ||
      opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
    return unexpected(PathFailure{false, "the directory was replaced while it was opened"});
  }
  return Directory(fd.release(), std::move(absolute), "");
}

Directory::Directory(Directory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      label_(std::move(other.label_)) {}

Directory& Directory::operator=(Directory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    label_ = std::move(other.label_);
  }
  return *this;
}

Directory::~Directory() {
  if (fd_ >= 0) ::close(fd_);
}

std::string Directory::path_of(std::string_view name) const {
  std::string joined = path_;
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

Expected<Directory, PathFailure> Directory::make_private_subdir(std::string_view name) const {
  if (!is_plain_name(name)) return unexpected(system_failure(EINVAL));
  const std::string entry(name);
  const bool created = ::mkdirat(fd_, entry.c_str(), kPrivateDirMode) == 0;
  if (!created && errno != EEXIST) return unexpected(system_failure(errno));
  ScopedFd sub(::openat(fd_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sub.get() < 0) return unexpected(open_failure(fd_, entry, errno));
  // The umask may have taken bits away; the owner needs all three.
  if (created && ::fchmod(sub.get(), kPrivateDirMode) != 0) {
    return unexpected(system_failure(errno));
  }
  return Directory(sub.release(), path_of(name), label_ + entry + "/");
}

Expected<Directory, PathFailure> Directory::open_subdir(std::string_view name) const {
  if (!is_plain_name(name)) return unexpected(system_failure(EINVAL));
  const std::string entry(name);
  ScopedFd sub(::openat(fd_, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sub.get() < 0) return unexpected(open_failure(fd_, entry, errno));
  return Directory(sub.release(), path_of(name), label_ + entry + "/");
}

void Directory::remove_subdir(std::string_view name) const {
  if (!is_plain_name(name)) return;
  (void)::unlinkat(fd_, std::string(name).c_str(), AT_REMOVEDIR);
}

void Directory::remove_file(std::string_view name) const {
  if (!is_plain_name(name)) return;
  (void)::unlinkat(fd_, std::string(name).c_str(), 0);
}

Expected<void, PathFailure> make_file_private(const Directory& dir, std::string_view name,
                                              IfMissing if_missing) {
  if (!is_plain_name(name)) return unexpected(system_failure(EINVAL));
  const std::string entry(name);
  struct stat info {};
  if (::fstatat(dir.fd(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return unexpected(system_failure(errno));
    if (if_missing == IfMissing::Leave) return {};
    ScopedFd fd(::openat(dir.fd(), entry.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                         kPrivateFileMode));
    if (fd.get() >= 0) return narrow_open_file(fd.get());
    // Another process (a second core on the same data directory) made the
    // file between the look and the creation: it is then an existing file
    // like any other, checked and narrowed below.
    if (errno != EEXIST) return unexpected(open_failure(dir.fd(), entry, errno));
    if (::fstatat(dir.fd(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return unexpected(system_failure(errno));
    }
  }
  if (S_ISLNK(info.st_mode)) return unexpected(link_failure());
  if (!S_ISREG(info.st_mode)) return unexpected(PathFailure{false, "not a regular file"});
  if ((info.st_mode & kModeBits) == kPrivateFileMode) return {};

  // Changing the mode needs ownership, not access: a file left read-only (or
  // write-only) is opened the one way its mode allows.
  constexpr int kFlags = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int opened = ::openat(dir.fd(), entry.c_str(), O_RDONLY | kFlags);
  if (opened < 0 && errno == EACCES) opened = ::openat(dir.fd(), entry.c_str(), O_WRONLY | kFlags);
  if (opened < 0) return unexpected(open_failure(dir.fd(), entry, errno));
  ScopedFd fd(opened);
  return narrow_open_file(fd.get());
}

Expected<void, std::string> restrict_file_to_owner(const std::string& path) {
  auto [folder, name] = split_path(path);
  auto dir = Directory::open(folder);
  if (!dir.ok()) return unexpected(std::move(dir.error().text));
  auto narrowed = make_file_private(*dir, name, IfMissing::Leave);
  if (!narrowed.ok()) return unexpected(std::move(narrowed.error().text));
  return {};
}

Expected<void, std::string> create_private_dir_all(std::string_view path) {
  if (path.empty()) return {};
  if (path.find('\0') != std::string_view::npos) return unexpected(os_error_text(EINVAL));

  // The prefixes that end at each separator, and the whole path; the ones
  // that are missing are created from the top down.
  std::vector<std::string> prefixes;
  for (std::size_t pos = 1; pos < path.size(); ++pos) {
    if (path[pos] == '/' && path[pos - 1] != '/') prefixes.emplace_back(path.substr(0, pos));
  }
  prefixes.emplace_back(path);

  for (const std::string& prefix : prefixes) {
    if (is_directory(prefix)) continue;
    if (::mkdir(prefix.c_str(), kPrivateDirMode) == 0) {
      // The umask may have taken bits away; the owner needs all three. The
      // mode is set on the folder just made, never on a link put in its place.
      ScopedFd made(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (made.get() < 0 || ::fchmod(made.get(), kPrivateDirMode) != 0) {
        return unexpected(os_error_text(errno));
      }
      continue;
    }
    const int error = errno;
    if (error == EEXIST && is_directory(prefix)) continue;
    // Something other than a folder stands at the prefix: the folders below
    // it cannot be made because it is not a directory, which is the reason
    // to give rather than "File exists".
    return unexpected(os_error_text(error == EEXIST ? ENOTDIR : error));
  }
  return {};
}

}  // namespace tessary::storage
