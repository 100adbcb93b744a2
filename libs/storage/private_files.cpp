#include "storage/private_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessary::storage {

namespace {

constexpr mode_t kPrivateDirMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string os_error_text(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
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
      // The umask may have taken bits away; the owner needs all three.
      if (::chmod(prefix.c_str(), kPrivateDirMode) != 0) return unexpected(os_error_text(errno));
      continue;
    }
    const int error = errno;
    if (error == EEXIST && is_directory(prefix)) continue;
    return unexpected(os_error_text(error));
  }
  return {};
}

Expected<void, std::string> restrict_file_to_owner(const std::string& path) {
  if (::chmod(path.c_str(), kPrivateFileMode) == 0 || errno == ENOENT) return {};
  return unexpected(os_error_text(errno));
}

}  // namespace tessary::storage
