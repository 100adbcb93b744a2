// The body of the process: start-up, then the request loop.
#pragma once

#include <string>
#include <vector>

namespace tessary::core {

// Runs the core on standard input and output; returns the exit status
// (0 after the loop ends, 1 after a start-up failure).
int run_core(const std::vector<std::string>& args);

}  // namespace tessary::core
