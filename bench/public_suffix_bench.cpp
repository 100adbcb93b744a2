// Public-suffix lookups side by side, over a file of hosts (one a line):
// the process's hashed table, libpsl over the same list, and the address
// methods' registrable domain (the table plus the copy of the answer). For
// each, the time per host of the median round; then the ratios to libpsl.
// Rounds take turns, so a busy machine slows the three alike.
//
//   public_suffix_bench [HOST_FILE [ROUNDS]]
//
// Without a file, the hosts of the shared benchmark corpus beside the
// project (../shared/bench); ROUNDS defaults to 30.

#include <libpsl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "public_suffix/public_suffix_list.h"
#include "public_suffix/public_suffix_table.h"
#include "test_support/corpus_hosts.h"
#include "url/public_suffix.h"

namespace {

std::vector<std::string> read_lines(const char* path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Nanoseconds per host for one pass of `lookup` over `hosts`.
template <typename Lookup>
double time_round(const std::vector<std::string>& hosts, Lookup lookup) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& host : hosts) lookup(host);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(hosts.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> hosts =
      argc > 1 ? read_lines(argv[1]) : tessary::testing::benchmark_corpus_hosts();
  if (hosts.empty()) {
    std::fprintf(stderr, "no hosts\nusage: %s [HOST_FILE [ROUNDS]]\n", argv[0]);
    return 1;
  }
  std::size_t rounds = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  if (rounds == 0) rounds = 30;
  const tessary::PublicSuffixTable* table = tessary::PublicSuffixTable::system();
  if (table == nullptr) {
    std::fprintf(stderr, "the process's list is libpsl's built-in copy: no table to compare\n");
    return 1;
  }
  const psl_ctx_t* library = tessary::public_suffix_list();

  std::size_t sink = 0;
  const auto by_table = [&](const std::string& host) {
    sink += table->registrable_domain_start(host).value_or(host.size());
  };
  const auto by_library = [&](const std::string& host) {
    const char* found = psl_registrable_domain(library, host.c_str());
    sink += found != nullptr ? static_cast<std::size_t>(found - host.c_str()) : host.size();
  };
  const auto by_address_methods = [&](const std::string& host) {
    sink += tessary::url::registrable_domain(host).value_or(std::string()).size();
  };
  std::vector<double> table_ns, library_ns, address_ns;
  for (std::size_t r = 0; r <= rounds; ++r) {  // round 0 warms up
    const double t = time_round(hosts, by_table);
    const double l = time_round(hosts, by_library);
    const double a = time_round(hosts, by_address_methods);
    if (r == 0) continue;
    table_ns.push_back(t);
    library_ns.push_back(l);
    address_ns.push_back(a);
  }
  const double table_median = median(table_ns), library_median = median(library_ns),
               address_median = median(address_ns);
  std::printf("hosts: %zu, rounds: %zu (checksum %zu)\n", hosts.size(), rounds, sink);
  std::printf("ns per host, median round: table %.1f, libpsl %.1f, address methods %.1f\n",
              table_median, library_median, address_median);
  std::printf("ratio to libpsl: table %.3f, address methods %.3f\n", table_median / library_median,
              address_median / library_median);
  return 0;
}
