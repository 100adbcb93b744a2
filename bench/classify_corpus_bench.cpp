// The engine over real filter lists and a request corpus, through the same
// calls blocking.classify makes (list checks, the engine build with rule
// texts, classify_request per request). Prints the build time, the memory
// the built engine holds, the time per request and the blocked count, in
// the same form as the peer engine's benchmark script, so the two can run
// back to back.
//
//   classify_corpus_bench [--requests FILE] [--builds N] [--dump FILE] LIST...
//
// --requests  JSON lines {url, first_party, request_type} (default: the
//             shared corpus, ../shared/bench/requests.jsonl)
// --builds    engine builds to time (default 5; the median is reported)
// --dump      one line per request: 1 blocked, 2 exception only, 0 none;
//             a tab; the matched rule text
// LIST        filter-list files (default: the shared EasyList and
//             EasyPrivacy copies)
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "common/json.h"

namespace {

using Clock = std::chrono::steady_clock;
using tessary::blocking::BlockingEngine;
using tessary::blocking::FilterList;

struct CorpusRequest {
  std::string url;
  std::string first_party;
  std::string request_type;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string text_field(const tessary::json::Value& object, std::string_view key,
                       std::string_view fallback) {
  const tessary::json::Value* value = object.find(key);
  const std::string* text = value == nullptr ? nullptr : value->if_string();
  return text == nullptr ? std::string(fallback) : *text;
}

std::vector<CorpusRequest> read_corpus(const std::string& path) {
  std::vector<CorpusRequest> requests;
  std::istringstream lines(read_file(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    auto value = tessary::json::parse(line);
    if (!value.ok() || !value->is_object()) {
      std::fprintf(stderr, "bad corpus line: %s\n", line.c_str());
      std::exit(1);
    }
    requests.push_back({text_field(*value, "url", ""), text_field(*value, "first_party", ""),
                        text_field(*value, "request_type", "other")});
  }
  return requests;
}

// Resident anonymous memory (the heap; code and data pages of libraries
// mapped from files left out) in MiB, after handing freed memory back to
// the system.
double resident_mib() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024.0;
  }
  return 0;
}

struct Stats {
  double median = 0, p99 = 0, mean = 0;
};

// The same quantiles as the peer's script: the value at floor(p * n).
Stats stats_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto q = [&](double p) {
    const auto i = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[i];
  };
  double sum = 0;
  for (double v : values) sum += v;
  return {q(0.5), q(0.99), sum / static_cast<double>(values.size())};
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string requests_path = "../shared/bench/requests.jsonl";
  std::string dump_path;
  int builds = 5;
  std::vector<std::string> list_paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--requests" && i + 1 < argc) {
      requests_path = argv[++i];
    } else if (arg == "--builds" && i + 1 < argc) {
      builds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--dump" && i + 1 < argc) {
      dump_path = argv[++i];
    } else {
      list_paths.push_back(arg);
    }
  }
  if (list_paths.empty())
    list_paths = {"../shared/bench/lists/easylist.txt", "../shared/bench/lists/easyprivacy.txt"};

  std::vector<FilterList> lists;
  std::size_t list_bytes = 0;
  for (const std::string& path : list_paths) {
    FilterList list;
    list.kind = tessary::blocking::FilterListKind::Subscription;
    list.id = base_name(path);
    list.qualified_id = "subscription:" + list.id;
    list.title = list.id;
    list.text = read_file(path);
    list_bytes += list.text.size();
    lists.push_back(std::move(list));
  }
  const std::vector<CorpusRequest> corpus = read_corpus(requests_path);
  if (corpus.empty()) {
    std::fprintf(stderr, "no requests in %s\n", requests_path.c_str());
    return 1;
  }

  // Engine builds; the memory figure is what the last engine holds.
  const double before = resident_mib();
  std::optional<BlockingEngine> engine;
  std::vector<double> build_ms;
  for (int i = 0; i < builds; ++i) {
    engine.reset();
    const auto t0 = Clock::now();
    auto built = tessary::blocking::build_filter_engine(lists, {}, {});
    build_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (!built.ok()) {
      std::fprintf(stderr, "build failed: %s\n", built.error().message.c_str());
      return 1;
    }
    engine.emplace(std::move(built).value());
  }
  const double after = resident_mib();

  // A warm-up pass, then the measured pass.
  auto classify = [&](const CorpusRequest& r) {
    return tessary::blocking::classify_request(engine->engine, r.url, r.first_party, r.request_type,
                                               "GET");
  };
  for (const CorpusRequest& r : corpus) (void)classify(r);
  std::vector<double> request_ns(corpus.size());
  std::size_t blocked = 0, exceptions = 0, invalid = 0;
  std::map<std::string, std::size_t> blocked_by_type;
  std::string dump;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const auto t0 = Clock::now();
    auto result = classify(corpus[i]);
    request_ns[i] = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    if (!result.ok()) {
      ++invalid;
      if (!dump_path.empty()) dump += "0\t\n";
      continue;
    }
    if (result->blocked) {
      ++blocked;
      ++blocked_by_type[corpus[i].request_type];
    }
    if (result->exception) ++exceptions;
    if (!dump_path.empty()) {
      dump += result->blocked ? '1' : (result->exception ? '2' : '0');
      dump += '\t';
      dump += result->matched_rule.value_or("");
      dump += '\n';
    }
  }
  if (!dump_path.empty()) std::ofstream(dump_path, std::ios::binary) << dump;

  std::size_t network_rules = static_cast<std::size_t>(engine->stats.network_rules);
  const Stats b = stats_of(build_ms);
  const Stats t = stats_of(request_ns);
  std::printf("core: classify_request (list checks, engine build with rule texts)\n");
  std::printf("lists:");
  for (std::size_t i = 0; i < list_paths.size(); ++i)
    std::printf("%s %s", i == 0 ? "" : ",", base_name(list_paths[i]).c_str());
  std::printf(" (%zu bytes, %zu network rules)\n", list_bytes, network_rules);
  std::printf("engine build: median %.1f ms over %d builds (", b.median, builds);
  for (std::size_t i = 0; i < build_ms.size(); ++i) std::printf("%s%.1f", i ? ", " : "", build_ms[i]);
  std::printf(")\n");
  std::printf("memory held by the engine: %.1f MiB (resident anonymous memory growth after malloc_trim)\n",
              after - before);
  std::printf("requests: %zu\n", corpus.size());
  std::printf("construction + match per request (us): median %.2f, p99 %.2f, mean %.2f\n",
              t.median / 1e3, t.p99 / 1e3, t.mean / 1e3);
  std::printf("blocked: %zu (%.1f%%), exceptions: %zu, invalid: %zu\n", blocked,
              100.0 * static_cast<double>(blocked) / static_cast<double>(corpus.size()), exceptions,
              invalid);
  std::printf("blocked by type: {");
  bool first = true;
  for (const auto& [type, count] : blocked_by_type) {
    std::printf("%s\"%s\":%zu", first ? "" : ",", type.c_str(), count);
    first = false;
  }
  std::printf("}\n");
  return 0;
}
