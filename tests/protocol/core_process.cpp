/*
 * Starts the built core as a child process wired to three pipes, and talks to it in one of two
 * ways. run_core feeds a whole input and collects both outputs until they close. CoreSession keeps
 * the child running and exchanges one line at a time. Both use spawn, which applies the RunOptions
 * in the child in a fixed order before exec: redirect descriptors, change directory, set limits,
 * drop privileges, set the environment. wait_status reaps the child and records how it ended. The
 * remaining helpers mask correlation ids, split output into lines, prepare files and the binary
 * for the unprivileged test user, and create profiles through a session.
 */
#include "core_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#ifndef TESSARY_CORE_BINARY
#error "TESSARY_CORE_BINARY must name the built core"
#endif

namespace tessary::protocol {
namespace {

// Each pair is [read end, write end] as filled by pipe2, and -1 means not opened. After spawn, the
// parent keeps only in[1], out[0] and err[0].
struct Pipes {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
};

// Returns the child's pid. The child's pipe ends are closed in the parent, so the parent's reads
// see EOF once the core and anything it started have closed their copies.
int spawn(const RunOptions& options, Pipes& p) {
  // With SIGPIPE ignored, writing to a core that has exited or closed its input makes write fail
  // with EPIPE instead of killing the test process. Both run_core and send depend on that failure.
  signal(SIGPIPE, SIG_IGN);
  // O_CLOEXEC keeps the unused pipe ends out of the executed core. The copies that dup2 makes on
  // 0, 1 and 2 do not carry the flag, so they survive exec.
  if (pipe2(p.in, O_CLOEXEC) || pipe2(p.out, O_CLOEXEC) || pipe2(p.err, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // When stdin or stdout is closed here, the pipe end meant for it still closes at exec through
    // O_CLOEXEC, so the core starts without that descriptor.
    if (options.close_stdin) {
      close(0);
    } else {
      dup2(p.in[0], 0);
    }
    if (options.close_stdout) {
      close(1);
    } else {
      dup2(p.out[1], 1);
    }
    dup2(p.err[1], 2);
    // Each failing step gets its own exit status, which reaches the test as CoreRun::status: 126
    // for chdir, 125 for setrlimit, 124 for the privilege drop and 127 for execv.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const auto& [resource, value] : options.limits) {
      // The soft and hard limits are both set to the value, so the core cannot raise the limit
      // again.
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(125);
    }
    // Order matters here: setgroups and setgid need root, so both must run before setuid gives
    // root up.
    if (options.unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(kTestGroup) != 0 || setuid(kTestUser) != 0) _exit(124);
    }
    // Overwrite flag 1 lets the given entries replace inherited variables of the same name.
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    // execv takes mutable char pointers, so the program path and arguments are copied into strings
    // that live until exec. argv[0] is the binary path.
    std::string program = TESSARY_CORE_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> args = options.args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(p.in[0]);
  close(p.out[1]);
  close(p.err[1]);
  return pid;
}

// Retries waitpid when a signal interrupts it. Returns the exit code on a normal exit and -1 when
// a signal ended the child. When run is given, it also records the signal and the core-dump flag,
// for example -1 with run->signal 9 after SIGKILL.
int wait_status(int pid, CoreRun* run = nullptr) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (run != nullptr && WIFSIGNALED(status)) {
    run->signal = WTERMSIG(status);
    run->core_dumped = WCOREDUMP(status);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Writes the input and reads both outputs in one poll loop, so a core that writes a lot before it
// has read all its input cannot block the test. The loop ends when both output pipes reach EOF, or
// when poll fails or sees nothing for 60 seconds.
CoreRun run_core(const std::string& input, const RunOptions& options) {
  Pipes p;
  int pid = spawn(options, p);
  CoreRun run;
  std::size_t written = 0;
  int in = p.in[1], out = p.out[0], err = p.err[0];
  // Empty input closes stdin at once, so the core sees EOF on its first read.
  if (input.empty()) {
    close(in);
    in = -1;
  }
  while (out >= 0 || err >= 0) {
    pollfd fds[3];
    int n = 0;
    // Only open descriptors are packed into fds, so a slot index does not fix the stream; the
    // branches below compare fd values instead.
    if (in >= 0) fds[n++] = {in, POLLOUT, 0};
    if (out >= 0) fds[n++] = {out, POLLIN, 0};
    if (err >= 0) fds[n++] = {err, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in) {
        // Writes at most 64 KiB per call, and written advances by what the pipe actually took.
        // Once all the input is written, or a write fails with EPIPE because the core closed its
        // input, stdin is closed so the core sees EOF.
        ssize_t w = write(in, input.data() + written, std::min<std::size_t>(65536, input.size() - written));
        if (w > 0) written += static_cast<std::size_t>(w);
        if (w < 0 || written == input.size()) {
          close(in);
          in = -1;
        }
      } else {
        char buf[65536];
        ssize_t r = read(fds[i].fd, buf, sizeof buf);
        // A read of 0 (EOF, which poll reports as POLLHUP) or an error closes that stream and
        // marks it -1, so it drops out of the next poll set.
        if (r <= 0) {
          close(fds[i].fd);
          (fds[i].fd == out ? out : err) = -1;
        } else {
          (fds[i].fd == out ? run.out : run.err).append(buf, static_cast<std::size_t>(r));
        }
      }
    }
  }
  // Stdin can still be open here only when the loop stopped on a poll timeout or failure.
  if (in >= 0) close(in);
  run.status = wait_status(pid, &run);
  return run;
}

std::string mask_ids(std::string text) {
  // Matches exactly 36 hex digits or hyphens. It is static, so the regex is compiled once.
  static const std::regex id("\"correlation_id\":\"[0-9a-f-]{36}\"");
  return std::regex_replace(text, id, "\"correlation_id\":\"*\"");
}

// A trailing newline adds no empty last line: "a\n\nb" gives "a", "", "b", while "a\n" gives only
// "a", and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// Keeps the parent's three pipe ends. Unlike run_core, nothing polls stdin, so send blocks while
// the pipe is full.
CoreSession::CoreSession(const RunOptions& options) {
  Pipes p;
  pid_ = spawn(options, p);
  in_ = p.in[1];
  out_ = p.out[0];
  err_ = p.err[0];
}

// pid_ is -1 once finish or kill_hard has reaped the child, so only a still-running core is killed
// and reaped here.
CoreSession::~CoreSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    wait_status(pid_);
  }
  for (int fd : {in_, out_, err_})
    if (fd >= 0) close(fd);
}

// Loops over partial writes and EINTR. Any other failure, such as EPIPE after the core exits or
// closes stdin, throws.
void CoreSession::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(in_, bytes.data() + done, bytes.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("core's standard input is closed");
    }
    done += static_cast<std::size_t>(w);
  }
}

// Serves complete lines from pending_ first, because one read can deliver several lines or half of
// one. Bytes after the newline stay buffered for the next call. Each wait for more data is limited
// to 120 seconds.
std::string CoreSession::read_line() {
  for (;;) {
    std::size_t nl = pending_.find('\n');
    if (nl != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return line;
    }
    pollfd fd{out_, POLLIN, 0};
    if (poll(&fd, 1, 120000) <= 0) throw std::runtime_error("no response from the core");
    char buf[65536];
    ssize_t r = read(out_, buf, sizeof buf);
    if (r <= 0) throw std::runtime_error("the core closed its standard output");
    pending_.append(buf, static_cast<std::size_t>(r));
  }
}

std::string CoreSession::call_raw(const std::string& line) {
  send(line + "\n");
  return read_line();
}

// With correlation ids replaced by "*", responses can be compared to literal strings.
std::string CoreSession::call(const std::string& line) { return mask_ids(call_raw(line)); }

// Once the read end is closed, the core's later writes to stdout fail with EPIPE, and finish skips
// reading stdout.
void CoreSession::close_stdout_reader() {
  close(out_);
  out_ = -1;
}

// Closing stdin gives the core EOF. Stderr is read to its end, then stdout if it is still open,
// and then the child is reaped; pid_ becomes -1 so the destructor does not kill it again.
CoreRun CoreSession::finish() {
  close(in_);
  in_ = -1;
  CoreRun run;
  for (;;) {
    char buf[65536];
    ssize_t r = read(err_, buf, sizeof buf);
    if (r <= 0) break;
    run.err.append(buf, static_cast<std::size_t>(r));
  }
  if (out_ >= 0) {
    for (;;) {
      char buf[65536];
      ssize_t r = read(out_, buf, sizeof buf);
      if (r <= 0) break;
      run.out.append(buf, static_cast<std::size_t>(r));
    }
  }
  run.status = wait_status(pid_, &run);
  pid_ = -1;
  return run;
}

// The signal's number and core-dump flag reach the returned run through finish.
CoreRun CoreSession::kill_with(int signal) {
  kill(pid_, signal);
  return finish();
}

// Kills and reaps without collecting any output, and clears pid_ so the destructor skips the
// child.
void CoreSession::kill_hard() {
  kill(pid_, SIGKILL);
  wait_status(pid_);
  pid_ = -1;
}

// lchown changes a link itself, never its target. Checking symlink_status keeps a link to a
// directory from being descended, and recursive_directory_iterator does not follow directory links
// by default. Any failed chown throws.
void give_to_test_user(const std::string& path) {
  if (geteuid() != 0) return;
  if (lchown(path.c_str(), kTestUser, kTestGroup) != 0) throw std::runtime_error("chown failed");
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    if (lchown(entry.path().c_str(), kTestUser, kTestGroup) != 0) throw std::runtime_error("chown failed");
  }
}

// Probes in a forked child that drops privileges the same way spawn does, then checks execute
// access to the binary. Exit 2 means the drop failed and 3 means no access. When not running as
// root the answer is "", because spawn does not drop privileges then.
std::string unprivileged_core_problem() {
  if (geteuid() != 0) return "";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kTestGroup) != 0 || setuid(kTestUser) != 0) _exit(2);
    _exit(access(TESSARY_CORE_BINARY, X_OK) == 0 ? 0 : 3);
  }
  int status = wait_status(pid);
  if (status == 2) return "cannot drop root privileges to the test user (uid 65534)";
  if (status != 0) return "the test user (uid 65534) cannot run " TESSARY_CORE_BINARY;
  return "";
}

// secret is spliced in as raw JSON members after display_name, and name goes between quotes
// exactly as given. Returns capture group 1, the 36-character id.
std::string create_profile(CoreSession& core, const std::string& name, const std::string& secret) {
  std::string params = "{\"display_name\":";
  params += "\"" + name + "\"," + secret + "}";
  std::string line = core.call(R"({"id":"c","method":"profile.create","params":)" + params + "}");
  static const std::regex id("\"profile_id\":\"([0-9a-f-]{36})\"");
  std::smatch m;
  if (!std::regex_search(line, m, id)) {
    ADD_FAILURE() << "profile.create refused: " << line;
    return "";
  }
  return m[1];
}

}  // namespace tessary::protocol
