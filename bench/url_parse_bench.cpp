// Address parsing speed: parses every line of a file of addresses (one a
// line) once per round, reads each result's serialization, and prints the
// time per address: the median round, the fastest round and the mean, in
// wall-clock time and in the thread's processor time (steadier when the
// machine is busy with other work).
//
//   url_parse_bench [ADDRESS_FILE [ROUNDS]]
//
// The file defaults to the shared corpus of 20,000 addresses
// (../shared/bench/urls.txt beside the project); bench/data/https_addresses.txt
// is a smaller sample. ROUNDS defaults to 30. The machine is shared: compare
// two builds by running them back to back, several times, and quote ratios.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

std::vector<std::string> read_lines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

double thread_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

struct Figures {
  double median, fastest, mean;
};

Figures figures(std::vector<double> per_address) {
  double mean = 0;
  for (double ns : per_address) mean += ns / static_cast<double>(per_address.size());
  std::sort(per_address.begin(), per_address.end());
  return {per_address[per_address.size() / 2], per_address.front(), mean};
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : TESSARY_BENCH_URLS;
  const std::vector<std::string> lines = read_lines(path);
  if (lines.empty()) {
    std::fprintf(stderr, "no addresses in %s\nusage: %s [ADDRESS_FILE [ROUNDS]]\n", path, argv[0]);
    return 1;
  }
  std::size_t rounds = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  if (rounds == 0) rounds = 30;

  std::size_t parsed = 0;
  std::size_t bytes = 0;
  for (const std::string& line : lines) {  // warm-up, and the count
    auto url = tessary::url::Url::parse(line);
    if (url.ok()) ++parsed;
    bytes += line.size();
  }

  std::size_t sink = 0;
  std::vector<double> wall(rounds), cpu(rounds);
  const auto count = static_cast<double>(lines.size());
  for (std::size_t r = 0; r < rounds; ++r) {
    const double cpu_start = thread_cpu_ns();
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& line : lines) {
      auto url = tessary::url::Url::parse(line);
      if (url.ok()) sink += url->href().size();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    cpu[r] = (thread_cpu_ns() - cpu_start) / count;
    wall[r] = std::chrono::duration<double, std::nano>(elapsed).count() / count;
  }
  const Figures w = figures(wall), c = figures(cpu);

  std::printf("addresses: %zu (mean %.1f bytes), parsed: %zu, failed: %zu\n", lines.size(),
              static_cast<double>(bytes) / static_cast<double>(lines.size()), parsed,
              lines.size() - parsed);
  std::printf("rounds: %zu (checksum %zu)\n", rounds, sink);
  std::printf("wall ns per address: median %.1f, fastest %.1f, mean %.1f\n", w.median, w.fastest, w.mean);
  std::printf("cpu ns per address: median %.1f, fastest %.1f, mean %.1f\n", c.median, c.fastest, c.mean);
  return 0;
}
