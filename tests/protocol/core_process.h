// Runs the built tessary-core as a child process for black-box tests.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace tessary::protocol {

struct CoreRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;          // the signal that ended the process, if one did
  bool core_dumped = false;  // the system wrote a core file for that signal
};

struct RunOptions {
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  std::string cwd;                                       // empty: inherit
  bool close_stdin = false;   // start with standard input closed
  bool close_stdout = false;  // start with standard output closed
  // Resource limits set (soft and hard) before the core starts.
  std::vector<std::pair<int, rlim_t>> limits;
  // Run as the unprivileged test user (see kTestUser) when the tests run as
  // root, so that permission bits bite; otherwise as the tests' own user.
  bool unprivileged = false;
};

// The user an unprivileged core runs as when the tests run as root: nobody.
inline constexpr uid_t kTestUser = 65534;
inline constexpr gid_t kTestGroup = 65534;

// Hands `path` and everything below it to the user an unprivileged core runs
// as (nothing to do unless the tests run as root).
void give_to_test_user(const std::string& path);

// Why an unprivileged core cannot be started here ("" when it can): the
// tests' own user or the test user must be able to reach the binary.
std::string unprivileged_core_problem();

// Starts the core, writes `input` to its standard input, closes it and waits
// for the process to end.
CoreRun run_core(const std::string& input, const RunOptions& options = {});

// Masks the random correlation ids: "correlation_id":"<36 chars>" becomes
// "correlation_id":"*".
std::string mask_ids(std::string text);

// Splits output into lines (without their "\n").
std::vector<std::string> lines_of(const std::string& text);

// A running core spoken to one line at a time.
class CoreSession {
 public:
  explicit CoreSession(const RunOptions& options = {});
  ~CoreSession();
  CoreSession(const CoreSession&) = delete;
  CoreSession& operator=(const CoreSession&) = delete;

  // Sends one line and reads one response line (correlation ids masked).
  std::string call(const std::string& line);
  // Sends one line and reads one response line unmasked.
  std::string call_raw(const std::string& line);
  void send(const std::string& bytes);
  std::string read_line();
  void close_stdout_reader();
  // Closes standard input and waits for the exit; returns standard error.
  CoreRun finish();
  void kill_hard();  // SIGKILL
  // Sends `signal` and waits for the process to end.
  CoreRun kill_with(int signal);
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string pending_;
};

// A raw 32-byte profile key (bytes 0 to 31), as standard Base64.
inline const std::string kTestKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// Creates a profile named `name`; `secret` holds the secret members of the
// params, e.g. "\"kek_b64\":\"...\"". Answers the new profile id, or "" (with
// a test failure) when the core refused.
std::string create_profile(CoreSession& core, const std::string& name, const std::string& secret);

}  // namespace tessary::protocol
