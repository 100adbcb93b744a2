// Costs of the history store: a search over 10,000 and 100,000 sealed visits
// (every search opens every record), next to the bare cost of opening that
// many sealed records; and recording a visit in a history.db on disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/history_store.h"
#include "history/sealed_payload.h"
#include "storage/open_database.h"
#include "storage/private_files.h"
#include "vault/keyring.h"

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

// A history.db on disk holding `count` sealed visits (filled in one
// transaction; a search only reads).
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
  if (!h.db.execute_batch("BEGIN").ok()) std::abort();
  for (std::int64_t i = 0; i < count; ++i) {
    if (!record_visit(h.db, h.keyring, visit_url(i), visit_title(i), 1700000000 + i, true).ok()) {
      std::abort();
    }
  }
  if (!h.db.execute_batch("COMMIT").ok()) std::abort();
  auto rows = h.db.prepare("SELECT id, sealed FROM visits");
  while (*rows->step()) h.sealed.emplace_back(*rows->column_text(0), *rows->column_blob(1));
  return h;
}

// A query that matches nothing: every URL and title is lower-cased and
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

}  // namespace
}  // namespace tessary::history

BENCHMARK_MAIN();
