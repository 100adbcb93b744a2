// Costs of the history store: a search over 10,000 and 100,000 sealed visits
// (every search opens every record), next to the bare cost of opening that
// many sealed records; and recording a visit in a history.db on disk.
//
// After the benchmarks, two figures measured side by side in this run:
// - a search over 100,000 visits next to the bare XChaCha20-Poly1305
//   decryption of the same records on one thread, and their ratio;
// - the peak memory of a search that finds nothing in 100 visits with
//   10 MiB titles.
// --side_by_side runs only these two; --benchmark_filter only the benchmarks.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/sealed_payload.h"
#include "history/visit_search.h"
#include "storage/open_database.h"
#include "storage/private_files.h"
#include "vault/keyring.h"
#include "vault/sealed_blob.h"

namespace tessary::history {
namespace {

namespace fs = std::filesystem;

const std::string kProfile = "3f2b8c1e-5a4d-4e6f-9b7a-1c2d3e4f5a6b";

std::string visit_url(std::int64_t i) {
  return "https://site-" + std::to_string(i % 997) + ".example.org/section/" + std::to_string(i) +
         "/an-article-about-something?ref=front&page=" + std::to_string(i % 7);
}

std::string visit_title(std::int64_t i) {
  return "Article number " + std::to_string(i) + " - Example News and Weather";
}

// A data directory under the system's temporary directory, removed at exit.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "tessary-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A history.db on disk holding `count` sealed visits (a search only reads).
struct FilledHistory {
  BenchDir dir;
  vault::UnlockedKeyring keyring{kProfile, vault::Key32::random()};
  storage::Connection db;
  std::vector<std::pair<std::string, std::string>> sealed;  // (id, sealed) as stored
};

storage::Connection open_history(const fs::path& path) {
  auto db = storage::open_database_file(path.string());
  if (!db.ok() || !migrate_history(*db).ok()) std::abort();
  return std::move(db).value();
}

FilledHistory& filled_history(std::int64_t count) {
  static std::map<std::int64_t, std::unique_ptr<FilledHistory>> cache;
  auto& slot = cache[count];
  if (slot) return *slot;
  slot = std::make_unique<FilledHistory>();
  FilledHistory& h = *slot;
  h.db = open_history(h.dir.path() / "history.db");
  // Each visit is recorded in a write transaction of its own; the fill does
  // not wait for each to reach the disk.
  if (!h.db.execute_batch("PRAGMA synchronous = OFF").ok()) std::abort();
  for (std::int64_t i = 0; i < count; ++i) {
    if (!record_visit(h.db, h.keyring, visit_url(i), visit_title(i), 1700000000 + i, true).ok()) {
      std::abort();
    }
  }
  auto rows = h.db.prepare("SELECT id, sealed FROM visits");
  while (*rows->step()) h.sealed.emplace_back(*rows->column_text(0), *rows->column_blob(1));
  return h;
}

// A query that matches nothing: every URL and title is case-folded and
// searched.
void BM_SearchHistoryMiss(benchmark::State& state) {
  FilledHistory& h = filled_history(state.range(0));
  for (auto _ : state) {
    auto found = search_history(h.db, h.keyring, "Quarterly Zeppelin", 20);
    if (!found.ok() || !found->empty()) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchHistoryMiss)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The latest 20 visits (the empty query): the limit bounds the result, not
// the work.
void BM_SearchHistoryLatest(benchmark::State& state) {
  FilledHistory& h = filled_history(state.range(0));
  for (auto _ : state) {
    auto found = search_history(h.db, h.keyring, "", 20);
    if (!found.ok() || found->size() != 20) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchHistoryLatest)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor under any search: opening the same sealed records from memory,
// with the per-record store key derivation, and nothing else.
void BM_OpenSealedVisits(benchmark::State& state) {
  FilledHistory& h = filled_history(state.range(0));
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& [id, sealed] : h.sealed) {
      auto plain = h.keyring.open_record(vault::StoreKind::History, id, sealed);
      if (!plain.ok()) state.SkipWithError("open failed");
      bytes += plain->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenSealedVisits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same records with their sealed JSON read, their associated data built
// and the store key derived ahead of time: what is left is the AEAD alone.
struct BareRecords {
  vault::StoreKey key;
  std::vector<vault::SealedBlob> blobs;
  std::vector<vault::Bytes> associated_data;
  std::vector<std::uint8_t> plaintext;  // reused
};

BareRecords bare_records(const FilledHistory& h) {
  BareRecords bare{h.keyring.derive_store_key(vault::StoreKind::History), {}, {}, {}};
  for (const auto& [id, sealed] : h.sealed) {
    auto blob = vault::SealedBlob::from_json(sealed);
    if (!blob.ok()) std::abort();
    bare.blobs.push_back(std::move(blob).value());
    bare.associated_data.push_back(vault::build_associated_data(
        {{"app", "tessary"}, {"profile", kProfile}, {"store", "history"}, {"record", id}}));
  }
  return bare;
}

// One thread, XChaCha20-Poly1305 verification and decryption of every record.
void decrypt_all(BareRecords& bare) {
  for (std::size_t i = 0; i < bare.blobs.size(); ++i) {
    const vault::SealedBlob& blob = bare.blobs[i];
    const std::size_t size = blob.ct.size() - vault::kTagSize;
    if (bare.plaintext.size() < size) bare.plaintext.resize(size);
    const auto& ad = bare.associated_data[i];
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            bare.plaintext.data(), nullptr, blob.ct.data(), size, blob.ct.data() + size,
            ad.data(), ad.size(), blob.n.data(), bare.key.data()) != 0) {
      std::abort();
    }
  }
}

void BM_BareDecryptVisitsOneThread(benchmark::State& state) {
  BareRecords bare = bare_records(filled_history(state.range(0)));
  for (auto _ : state) {
    decrypt_all(bare);
    benchmark::DoNotOptimize(bare.plaintext.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareDecryptVisitsOneThread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The search's own work per row, on the calling thread only.
void BM_SearchHistoryMissOneThread(benchmark::State& state) {
  FilledHistory& h = filled_history(state.range(0));
  VisitSearchOptions one_thread;
  one_thread.threads = 1;
  const FoldedQuery query("quarterly zeppelin");
  for (auto _ : state) {
    auto select = h.db.prepare(
        "SELECT id, sealed, visited_at, visit_count FROM visits ORDER BY visited_at DESC");
    auto found = run_visit_search(*select, h.keyring, query, 20, one_thread);
    if (!found.ok() || !found->empty()) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchHistoryMissOneThread)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Recording a visit to a URL not seen before, in a history.db with a data
// directory: hash, lookup, seal, insert, each insert its own committed
// transaction in write-ahead-log mode.
void BM_RecordNewVisitOnDisk(benchmark::State& state) {
  BenchDir dir;
  vault::UnlockedKeyring keyring(kProfile, vault::Key32::random());
  storage::Connection db = open_history(dir.path() / "history.db");
  std::int64_t i = 0;
  for (auto _ : state) {
    auto id = record_visit(db, keyring, visit_url(i), visit_title(i), 1700000000 + i, true);
    if (!id.ok()) state.SkipWithError("record failed");
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordNewVisitOnDisk)->Unit(benchmark::kMicrosecond);

// A repeated visit: hash, lookup, and a count update.
void BM_RecordRepeatVisitOnDisk(benchmark::State& state) {
  BenchDir dir;
  vault::UnlockedKeyring keyring(kProfile, vault::Key32::random());
  storage::Connection db = open_history(dir.path() / "history.db");
  for (std::int64_t i = 0; i < 1000; ++i) {
    if (!record_visit(db, keyring, visit_url(i), visit_title(i), i, true).ok()) std::abort();
  }
  std::int64_t i = 0;
  for (auto _ : state) {
    auto id = record_visit(db, keyring, visit_url(i % 1000), "", 1800000000 + i, true);
    if (!id.ok()) state.SkipWithError("record failed");
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordRepeatVisitOnDisk)->Unit(benchmark::kMicrosecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class Work>
double milliseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Rounds alternate between the two, so that the machine's other load weighs
// on both alike; the medians are compared.
void compare_search_with_bare_decryption() {
  constexpr std::int64_t kVisits = 100000;
  constexpr int kRounds = 21;
  FilledHistory& h = filled_history(kVisits);
  BareRecords bare = bare_records(h);
  std::vector<double> bare_ms;
  std::vector<double> search_ms;
  for (int round = 0; round < kRounds; ++round) {
    bare_ms.push_back(milliseconds([&] { decrypt_all(bare); }));
    search_ms.push_back(milliseconds([&] {
      auto found = search_history(h.db, h.keyring, "Quarterly Zeppelin", 20);
      if (!found.ok() || !found->empty()) std::abort();
    }));
  }
  const double bare_median = median(bare_ms);
  const double search_median = median(search_ms);
  std::printf("\nsearch over %lld visits, median of %d rounds side by side:\n",
              static_cast<long long>(kVisits), kRounds);
  std::printf("  bare XChaCha20-Poly1305 decryption, one thread: %8.2f ms\n", bare_median);
  std::printf("  history search (query matching nothing):        %8.2f ms\n", search_median);
  std::printf("  ratio search / bare decryption:                 %8.2fx\n",
              search_median / bare_median);
}

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t key_size = std::strlen(key);
  while (std::getline(status, line)) {
    if (line.compare(0, key_size, key) == 0 && line.size() > key_size && line[key_size] == ':') {
      return std::strtol(line.c_str() + key_size + 1, nullptr, 10);
    }
  }
  return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
bool reset_peak_memory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// 100 visits with 10 MiB titles and a query that finds nothing: the search
// holds a batch and one decrypted record per thread, not the history.
void peak_memory_of_a_search_over_large_titles() {
  constexpr int kVisits = 100;
  constexpr std::size_t kTitleBytes = std::size_t{10} << 20;
  BenchDir dir;
  vault::UnlockedKeyring keyring(kProfile, vault::Key32::random());
  storage::Connection db = open_history(dir.path() / "history.db");
  {
    const std::string title(kTitleBytes, 't');
    for (int i = 0; i < kVisits; ++i) {
      if (!record_visit(db, keyring, visit_url(i), title, 1700000000 + i, true).ok()) std::abort();
    }
  }
  if (!reset_peak_memory()) {
    std::printf("\npeak memory: /proc/self/clear_refs cannot be written; skipped\n");
    return;
  }
  const long before = status_kib("VmRSS");
  auto found = search_history(db, keyring, "Quarterly Zeppelin", 20);
  if (!found.ok() || !found->empty()) std::abort();
  const long peak = status_kib("VmHWM");
  std::printf("\nsearch finding nothing in %d visits with 10 MiB titles (%.0f MiB of history):\n",
              kVisits, kVisits * static_cast<double>(kTitleBytes) / (1 << 20));
  std::printf("  peak resident memory added by the search:       %8.1f MiB\n",
              static_cast<double>(peak - before) / 1024.0);
}

}  // namespace
}  // namespace tessary::history

int main(int argc, char** argv) {
  // --side_by_side runs only the two side-by-side figures; a
  // --benchmark_filter runs only the benchmarks it names.
  bool filtered = false;
  bool side_by_side_only = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--side_by_side") == 0) {
      side_by_side_only = true;
      continue;
    }
    if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) filtered = true;
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!side_by_side_only) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (filtered && !side_by_side_only) return 0;
  tessary::history::compare_search_with_bare_decryption();
  tessary::history::peak_memory_of_a_search_over_large_titles();
  return 0;
}
