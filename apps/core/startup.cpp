#include "core/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "blocking/blocking_engine.h"
#include "blocking/starter_list.h"
#include "common/redact.h"
#include "common/text.h"
#include "sessions/profile_session.h"
#include "storage/open_database.h"
#include "storage/private_files.h"
#include "vault/kdf.h"

namespace tessary::core {

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) std::abort();
  }
  // A write to a closed pipe, or past the file-size limit, fails with an
  // error that reaches the caller (the loop ends; the store's request answers
  // StorageFailure) instead of ending the process. What was committed before
  // stays, since a failed write only ever costs the transaction it belongs to.
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  // The process holds master keys and decrypted history: a crash must not
  // write them to a core file. Not dumpable also keeps other processes of
  // the same user from attaching to it or reading its memory through /proc.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

CommandLine read_command_line(const std::vector<std::string>& args) {
  constexpr std::string_view kOption = "--data-dir";
  CommandLine command_line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == kOption) {
      // The next argument is the directory, whatever it looks like.
      if (i + 1 < args.size()) {
        command_line.data_dir = args[++i];
      } else {
        command_line.data_dir.reset();
      }
    } else if (arg.starts_with(kOption) && arg[kOption.size()] == '=') {
      command_line.data_dir = std::string(arg.substr(kOption.size() + 1));
    } else {
      command_line.ignored.push_back(args[i]);
    }
  }
  return command_line;
}

std::string ignored_argument_text(std::string_view argument) {
  // An argument may hold anything, a password or a terminal's control
  // sequences included: user information goes first, so that a cut cannot
  // keep part of it, and the quoting keeps the rest on one visible line.
  constexpr std::size_t kShownBytes = 256;
  const std::string stripped = without_user_info(argument);
  const std::string_view shown = utf8_prefix(stripped, kShownBytes);
  std::string text = "ignoring argument: " + quoted_for_message(shown);
  if (shown.size() < stripped.size()) {
    text += " and " + std::to_string(stripped.size() - shown.size()) + " more bytes";
  }
  return text;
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

Result<sessions::ProfilesState> open_profiles(const std::optional<std::string>& data_dir) {
  storage::Connection connection;
  std::string directory;
  if (data_dir) {
    // Keys derived at the fuzzing build's cost protect nothing: such a build
    // must never leave a profile on disk.
    if (vault::unsafe_fuzzing_kdf()) {
      return core_error_new(ErrorCode::Internal,
                            "This is a fuzzing build with unsafe key derivation; it refuses a "
                            "data directory.");
    }
    if (auto made = storage::create_private_dir_all(*data_dir); !made.ok()) {
      return with_cause(core_error_new(ErrorCode::StorageFailure,
                                       "The Tessary data directory could not be created."),
                        made.error());
    }
    auto dir = storage::Directory::open(*data_dir);
    if (!dir.ok()) {
      return with_cause(core_error_new(ErrorCode::StorageFailure,
                                       "The Tessary data directory could not be created."),
                        dir.error().text);
    }
    TRY_ASSIGN(connection, storage::open_database_file(*dir, "profiles.db"));
    directory = *data_dir;
  } else {
    // The registry keeps the temporary directory's name and never uses it.
    const char* tmp = std::getenv("TMPDIR");
    directory = tmp ? tmp : "/tmp";
    TRY_ASSIGN(connection, storage::open_memory_database());
  }
  auto registry = profiles::ProfileRegistry::open(std::move(connection), std::move(directory));
  if (!registry.ok()) {
    // A registry on disk that cannot be brought to its schema is named, as
    // every failure to open it is.
    if (!data_dir) return std::move(registry).error();
    return with_diagnostic_unless_set(std::move(registry).error(), "file", "profiles.db");
  }
  return sessions::ProfilesState{std::move(*registry), data_dir, {}, {}};
}

Result<std::unique_ptr<CoreState>> start_core(const std::optional<std::string>& data_dir) {
  // The filter engine holds the built-in list alone; a failed build is a
  // start-up failure.
  TRY_ASSIGN(blocking::BlockingEngine blocking,
             blocking::build_filter_engine(blocking::builtin_filter_lists(), {}, {}));
  TRY_ASSIGN(sessions::ProfilesState profiles, open_profiles(data_dir));
  return std::make_unique<CoreState>(std::move(profiles), std::move(blocking));
}

}  // namespace tessary::core
