// Process entry of the Tessary core.
#include <cstdio>
#include <string>
#include <vector>

#include "common/text.h"
#include "core/run_core.h"
#include "core/startup.h"

// Every argument, the program name at index 0 included, must be valid UTF-8 or the process exits
// with 2; only those from index 1 on reach run_core.
int main(int argc, char** argv) {
  tessary::core::prepare_process();
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (!tessary::is_valid_utf8(arg)) {
      tessary::core::log_line("command-line argument " + std::to_string(i) +
                              " is not valid UTF-8");
      return 2;
    }
    if (i > 0) args.push_back(std::move(arg));
  }
  return tessary::core::run_core(args);
}
