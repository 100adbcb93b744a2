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

// The data directory named by the last "--data-dir" (absent when the last
// one has no value after it).
std::optional<std::string> scan_data_dir(const std::vector<std::string>& args);

// Writes one "[core] ..." line to standard error; a failure is ignored.
void log_line(std::string_view text);

// Builds the core state: the filter engine, the DNS mode list and the
// profile registry (on disk under the data directory, or in memory).
Result<std::unique_ptr<CoreState>> start_core(const std::optional<std::string>& data_dir);

}  // namespace tessary::core
