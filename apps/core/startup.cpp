#include "core/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessary::core {
namespace {

std::string os_error_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

// Creates `path` and its missing parents, each readable by its owner only.
// An existing directory is fine; an empty path creates nothing.
int create_dir_all(const std::string& path) {
  if (path.empty()) return 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : EEXIST;
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    std::string parent = path.substr(0, slash);
    if (int err = create_dir_all(parent); err != 0) return err;
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) std::abort();
  }
  ::signal(SIGPIPE, SIG_IGN);
}

std::optional<std::string> scan_data_dir(const std::vector<std::string>& args) {
  std::optional<std::string> data_dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--data-dir") continue;
    if (i + 1 < args.size()) {
      data_dir = args[i + 1];
      ++i;
    } else {
      data_dir.reset();
    }
  }
  return data_dir;
}

void log_line(std::string_view text) {
  std::string line = "[core] ";
  line += text;
  line += '\n';
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

Result<std::unique_ptr<CoreState>> start_core(const std::optional<std::string>& data_dir) {
  auto state = std::make_unique<CoreState>();
  if (data_dir) {
    if (int err = create_dir_all(*data_dir); err != 0) {
      return with_cause(core_error_new(ErrorCode::StorageFailure,
                                       "The Tessary data directory could not be created."),
                        os_error_text(err));
    }
  }
  state->profiles.data_dir = data_dir;
  return state;
}

}  // namespace tessary::core
