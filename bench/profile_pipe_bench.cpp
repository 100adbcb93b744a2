// End-to-end figures of the profile road, measured through the pipe against
// the built core with a data directory: unlocking a profile with a
// passphrase, history.addVisit answers per second, and history.search over
// 10,000 visits. Usage: profile_pipe_bench [visits]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "core_process.h"
#include "test_support/temp_dir.h"

using tessary::protocol::CoreSession;
using tessary::protocol::RunOptions;
using tessary::testing::TempDir;

namespace {

// Wall time elapsed since start, in seconds, as a double.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the first "key":"value" string from an answer line; the value stops at the first quote. A
// missing key ends the process with status 1, so callers can use the result directly.
std::string field(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":\"([^\"]*)\""))) {
    std::fprintf(stderr, "unexpected answer: %s\n", line.c_str());
    std::exit(1);
  }
  return m[1];
}

}  // namespace

int main(int argc, char** argv) {
  const int visits = argc > 1 ? std::atoi(argv[1]) : 10'000;
  TempDir dir;
  RunOptions options;
  // A fresh temporary directory, so the core starts with no profiles.
  options.args = {"--data-dir", dir.str()};
  CoreSession core(options);

  std::string id = field(core.call(R"({"id":"1","method":"profile.create","params":{"display_name":"Bench","passphrase":"correct horse battery staple"}})"),
                         "profile_id");
  // A ready JSON fragment, "profile_id":"<id>", spliced into the params of every later request.
  const std::string pid = R"("profile_id":")" + id + "\"";

  constexpr int kUnlocks = 5;
  auto start = std::chrono::steady_clock::now();
  // Each round locks and then unlocks, so every unlock derives the key from the passphrase again;
  // the average per round includes the lock call.
  for (int i = 0; i < kUnlocks; ++i) {
    core.call(R"({"id":"l","method":"profile.lock","params":{)" + pid + "}}");
    std::string line = core.call(R"({"id":"u","method":"profile.unlock","params":{)" + pid +
                                 R"(,"passphrase":"correct horse battery staple"}})");
    if (line.find("\"unlocked\":true") == std::string::npos) {
      std::fprintf(stderr, "unlock failed: %s\n", line.c_str());
      return 1;
    }
  }
  double unlock_ms = seconds_since(start) * 1000 / kUnlocks;

  start = std::chrono::steady_clock::now();
  // Each visit waits for its answer before the next is sent, so the rate counts full round trips.
  // URLs and titles differ by i, and visited_at rises by one per visit from 1,700,000,000.
  for (int i = 0; i < visits; ++i) {
    core.send(R"({"id":"v","method":"history.addVisit","params":{)" + pid +
              R"(,"url":"https://www.example.test/articles/)" + std::to_string(i) +
              R"(?ref=home","title":"Article number )" + std::to_string(i) + R"(","visited_at":)" +
              std::to_string(1'700'000'000 + i) + "}}\n");
    core.read_line();
  }
  double add_per_second = visits / seconds_since(start);

  // Time of one history.search call, in milliseconds.
  auto time_search = [&](const std::string& query, int limit) {
    auto t = std::chrono::steady_clock::now();
    core.call(R"({"id":"s","method":"history.search","params":{)" + pid + R"(,"query":")" + query +
              R"(","limit":)" + std::to_string(limit) + "}}");
    return seconds_since(t) * 1000;
  };
  time_search("", 50);  // warm the page cache
  double recent_ms = time_search("", 50);
  double miss_ms = time_search("no such text", 50);
  // With 10,000 visits, the text appears in the titles of visits 99, 990 to 999 and 9900 to 9999.
  double hit_ms = time_search("number 99", 50);

  std::printf("profile unlock (passphrase, default key derivation): %.1f ms\n", unlock_ms);
  std::printf("history.addVisit with a data directory:             %.0f answers/s\n", add_per_second);
  std::printf("history.search over %d visits, latest 50:       %.1f ms\n", visits, recent_ms);
  std::printf("history.search over %d visits, no match:        %.1f ms\n", visits, miss_ms);
  std::printf("history.search over %d visits, some matches:    %.1f ms\n", visits, hit_ms);
  return 0;
}
