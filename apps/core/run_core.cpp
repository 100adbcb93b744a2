/*
 * Runs the core process. run_core reads the command line and logs what it will use. It then starts
 * the core, and on failure logs two lines and returns 1. On success it hands the state to serve,
 * which reads standard input line by line through a LineReader. Each line goes to process_line,
 * which appends one response line to a reused buffer. serve sends that buffer to standard output
 * and wipes it. The loop stops at end of input, a read failure, a line that is not UTF-8, or a
 * failed write.
 */
#include "core/run_core.h"

#include <unistd.h>

#include <cerrno>

#include "common/text.h"
#include "common/wipe.h"
#include "core/dispatch.h"
#include "core/line_reader.h"
#include "core/request.h"
#include "core/response.h"
#include "core/startup.h"

namespace tessary::core {
namespace {

// A write may take only part of the bytes, so it repeats until all are sent. An interrupted call
// is retried; any other error gives false.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void serve(CoreState& state) {
  LineReader reader(STDIN_FILENO);
  std::string out;
  out.reserve(128);
  for (;;) {
    std::string_view line;
    std::string failure;
    LineReader::Status status = reader.next(line, failure);
    if (status == LineReader::Status::End) return;
    if (status == LineReader::Status::Failed) {
      log_line("stdin closed: " + failure);
      return;
    }
    out.clear();
    LineOutcome outcome = process_line(state, line, out);
    // The input line is wiped before the outcome is checked, so a refused or skipped line is wiped
    // too, since it may hold a passphrase or a key.
    reader.wipe_line();
    if (outcome == LineOutcome::NotUtf8) {
      log_line("stdin closed: stream did not contain valid UTF-8");
      return;
    }
    if (outcome == LineOutcome::Skipped) continue;
    const bool written = write_all(STDOUT_FILENO, out);
    // The buffer is wiped whether or not the write succeeded.
    wipe_memory(out.data(), out.size());  // answers may hold decrypted history
    if (!written) {
      log_line("stdout closed; exiting");
      return;
    }
  }
}

}  // namespace

LineOutcome process_line(CoreState& state, std::string_view line, std::string& out) {
  // The check covers the line as read, terminator included. One bad line ends the whole loop, not
  // just that request.
  if (!is_valid_utf8(line)) return LineOutcome::NotUtf8;
  // Only one terminator is stripped: "x\r\n" becomes "x". A lone trailing "\r" with no "\n" is
  // kept.
  if (line.ends_with('\n')) {
    line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  if (trim_unicode_white_space(line).empty()) return LineOutcome::Skipped;

  auto request = parse_request(line);
  if (!request.ok()) {
    // No id could be read from a malformed request, so the error answers under "unknown".
    write_error_line(out, "unknown",
                     core_error_new(ErrorCode::ProtocolViolation,
                                    "Malformed request: " + request.error().to_string()));
  } else {
    if (HandlerResult result = dispatch(state, request->method, request->params); result.ok()) {
      write_result_line(out, request->id, *result);
      result->wipe();  // a result may hold decrypted history; `out` is the copy left
    } else {
      write_error_line(out, request->id, result.error());
    }
    // The parameters are wiped on both paths, after a result and after an error.
    request->params.wipe();  // parameters may hold a passphrase or a raw key
  }
  out += '\n';
  return LineOutcome::Answered;
}

int run_core(const std::vector<std::string>& args) {
  const CommandLine command_line = read_command_line(args);
  const std::optional<std::string>& data_dir = command_line.data_dir;
  log_line("starting (data-dir: " + (data_dir ? *data_dir : std::string("<none>")) + ")");
  for (const std::string& arg : command_line.ignored) log_line(ignored_argument_text(arg));
  auto state = start_core(data_dir);
  if (!state.ok()) {
    // The first line is the one a caller may already read; the second says
    // which file and what cause, as an error's diagnostics say in a response.
    log_line("failed to initialise: " + core_error_display(state.error()));
    std::string diagnostics = "diagnostics: ";
    write_diagnostics(diagnostics, state.error());
    log_line(diagnostics);
    return 1;
  }
  serve(**state);
  return 0;
}

}  // namespace tessary::core
