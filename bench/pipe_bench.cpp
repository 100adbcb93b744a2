// Requests per second through the pipe: writes N core.health requests to the
// core and reads the N answers, then the same with N blocking.classify
// requests (a mix of blocked and allowed requests, classified with the
// starter list the core builds at start-up), then the health requests
// against a trivial reader that answers every line with a fixed response
// (the cost of the pipe and the line I/O alone). Usage: pipe_bench [requests]
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The trivial reader: one fixed line out per line in, through the same kind
// of buffered read and one write per answer that the core does.
int echo_main() {
  static const char kAnswer[] =
      "{\"id\":\"1\",\"result\":{\"engine\":{\"allow_rules\":0,\"lists_loaded\":1,"
      "\"network_rules\":276,\"user_rules\":0},\"ok\":true}}\n";
  char buf[65536];
  std::string pending;
  for (;;) {
    ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) return 0;
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == '\n' && write(1, kAnswer, sizeof kAnswer - 1) < 0) return 0;
  }
}

// Request lines sent in turn.
using Lines = std::vector<std::string>;

const Lines kHealth = {"{\"id\":\"1\",\"method\":\"core.health\"}\n"};

const Lines kClassify = {
    "{\"id\":\"1\",\"method\":\"blocking.classify\",\"params\":{\"url\":"
    "\"https://www.google-analytics.com/analytics.js\",\"first_party\":\"https://news.example.org/world/\","
    "\"request_type\":\"script\"}}\n",
    "{\"id\":\"2\",\"method\":\"blocking.classify\",\"params\":{\"url\":"
    "\"https://news.example.org/static/js/app.bundle.4c1e.js\",\"first_party\":\"https://news.example.org/world/\","
    "\"request_type\":\"script\"}}\n",
    "{\"id\":\"3\",\"method\":\"blocking.classify\",\"params\":{\"url\":"
    "\"https://img.news.example.org/2026/08/02/photo-large-1600x900.jpg\",\"first_party\":"
    "\"https://news.example.org/world/\",\"request_type\":\"image\"}}\n",
    "{\"id\":\"4\",\"method\":\"blocking.classify\",\"params\":{\"url\":"
    "\"https://ib.adnxs.com/ut/v3/prebid\",\"first_party\":\"https://shop.example.com/\","
    "\"request_type\":\"xhr\"}}\n",
};

double run(const char* program, const char* arg, long requests, const Lines& lines) {
  int in[2], out[2];
  if (pipe(in) || pipe(out)) std::exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(in[1]);
    close(out[0]);
    execl(program, program, arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  auto start = std::chrono::steady_clock::now();
  std::thread writer([&] {
    // Blocks of 256 lines, the lines taken in turn; each block ends after a
    // whole line.
    std::vector<std::size_t> line_ends;
    std::string block;
    for (int i = 0; i < 256; ++i) {
      block += lines[static_cast<std::size_t>(i) % lines.size()];
      line_ends.push_back(block.size());
    }
    long sent = 0;
    while (sent < requests) {
      long n = std::min<long>(256, requests - sent);
      if (write(in[1], block.data(), line_ends[static_cast<std::size_t>(n) - 1]) < 0) break;
      sent += n;
    }
    close(in[1]);
  });
  long answered = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) answered += buf[i] == '\n';
  }
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  writer.join();
  close(out[0]);
  waitpid(pid, nullptr, 0);
  if (answered != requests) std::fprintf(stderr, "only %ld of %ld answered\n", answered, requests);
  return static_cast<double>(requests) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--echo") == 0) return echo_main();
  long requests = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  self[len] = 0;
  // The machine is shared: the two methods run in turn, several rounds, and
  // each round's ratio is reported with their median.
  constexpr int kRounds = 5;
  std::vector<double> ratios;
  double core = 0, classify = 0;
  for (int round = 0; round < kRounds; ++round) {
    core = run(TESSARY_CORE_BINARY, nullptr, requests, kHealth);
    classify = run(TESSARY_CORE_BINARY, nullptr, requests, kClassify);
    ratios.push_back(classify / core);
    std::printf("round %d: core.health %.0f requests/s, blocking.classify %.0f requests/s, ratio %.2f\n",
                round + 1, core, classify, classify / core);
  }
  double echo = run(self, "--echo", requests, kHealth);
  std::sort(ratios.begin(), ratios.end());
  std::printf("core.health through the pipe:       %.0f requests/s (last round)\n", core);
  std::printf("fixed-answer reader:                %.0f requests/s\n", echo);
  std::printf("ratio core/echo:                    %.2f\n", core / echo);
  std::printf("ratio classify/health:              %.2f (median of %d rounds)\n", ratios[kRounds / 2], kRounds);
  return 0;
}
