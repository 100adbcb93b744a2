// Process set-up, the command line and start-up.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "core/core_state.h"

namespace tessary::core {

// Opens any of the three standard descriptors that is closed on /dev/null
// (aborting if that fails); ignores SIGPIPE and SIGXFSZ, so that a closed
// standard output or a write past the file-size limit shows up as a write
// error; and turns core dumps off (core-file limit zero, not dumpable).
void prepare_process();

// What the command line (the arguments after the program name) asks for.
struct CommandLine {
  // Named by the last "--data-dir DIR" or "--data-dir=DIR"; absent when there
  // is none, or when the last is a "--data-dir" with no argument after it.
  std::optional<std::string> data_dir;
  // Every other argument, in order: the core has no use for them.
  std::vector<std::string> ignored;
};

CommandLine read_command_line(const std::vector<std::string>& args);

// The log text for an argument the core ignores: "ignoring argument: " and
// the argument quoted on one line, without user information, every character
// that does not print escaped, and cut after 256 bytes (the line then says
// how many more there were).
std::string ignored_argument_text(std::string_view argument);

// Writes one "[core] ..." line to standard error; a failure is ignored.
void log_line(std::string_view text);

// The profile registry with no session open: on disk under the data
// directory (created when missing), or in memory.
Result<sessions::ProfilesState> open_profiles(const std::optional<std::string>& data_dir);

// Builds the core state: the filter engine, the DNS mode list and the
// profile registry (on disk under the data directory, or in memory).
Result<std::unique_ptr<CoreState>> start_core(const std::optional<std::string>& data_dir);

}  // namespace tessary::core
