// The body of the process: start-up, then the request loop.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"

namespace tessary::core {

enum class LineOutcome { Answered, Skipped, NotUtf8 };

// Handles one input line as read (its "\n" included, if any): a line that is
// not UTF-8 is refused, a blank one skipped, any other answered by appending
// its response line and "\n" to `out`. The handler's result is wiped once
// its line is written; the caller wipes `out` once it has sent it (answers
// may hold decrypted history).
LineOutcome process_line(CoreState& state, std::string_view line, std::string& out);

// Runs the core on standard input and output; returns the exit status
// (0 after the loop ends, 1 after a start-up failure).
int run_core(const std::vector<std::string>& args);

}  // namespace tessary::core
