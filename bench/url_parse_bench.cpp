// Address parsing speed: parses every line of a file of addresses (one a
// line) many times over and prints the mean time per address.
//
//   url_parse_bench bench/data/https_addresses.txt [rounds]

#include <chrono>
#include <cstdio>
#include <algorithm>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ADDRESS_FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> lines = read_lines(argv[1]);
  if (lines.empty()) {
    std::fprintf(stderr, "no addresses in %s\n", argv[1]);
    return 1;
  }
  std::size_t rounds = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  if (rounds == 0) rounds = std::max<std::size_t>(1, 2'000'000 / lines.size());

  std::size_t parsed = 0;
  std::size_t bytes = 0;
  for (const std::string& line : lines) {  // warm-up, and the count
    auto url = tessary::url::Url::parse(line);
    if (url.ok()) ++parsed;
    bytes += line.size();
  }

  std::size_t sink = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t r = 0; r < rounds; ++r) {
    for (const std::string& line : lines) {
      auto url = tessary::url::Url::parse(line);
      if (url.ok()) sink += url->href().size();
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
  const double total = static_cast<double>(rounds) * static_cast<double>(lines.size());

  std::printf("addresses: %zu (mean %.1f bytes), parsed: %zu, failed: %zu\n", lines.size(),
              static_cast<double>(bytes) / static_cast<double>(lines.size()), parsed,
              lines.size() - parsed);
  std::printf("rounds: %zu, %.1f ns per address (checksum %zu)\n", rounds, ns / total, sink);
  return 0;
}
