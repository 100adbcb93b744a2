// Runs the built tessary-core as a child process for black-box tests.
#pragma once

#include <string>
#include <vector>

namespace tessary::protocol {

struct CoreRun {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or -1 when killed by a signal
};

struct RunOptions {
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // added to the environment
  std::string cwd;                                       // empty: inherit
  bool close_stdin = false;   // start with standard input closed
  bool close_stdout = false;  // start with standard output closed
};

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
