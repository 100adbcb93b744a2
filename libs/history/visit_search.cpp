#include "history/visit_search.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "common/wipe.h"
#include "history/case_fold.h"
#include "history/helper_pool.h"
#include "history/sealed_payload.h"
#include "storage/storage_error.h"

namespace tessary::history {

namespace {

using storage::operation_failed;

constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();
// Rows a thread takes at a time, and the fewest rows worth a thread of
// their own (starting one costs about as much as opening a hundred rows).
constexpr std::size_t kRowsPerClaim = 32;
constexpr std::size_t kRowsPerThread = 256;
// The first batch is small, so that helpers start early; later ones double
// up to the options' size.
constexpr std::size_t kFirstBatchRows = 512;

// One row of the statement; its id and sealed record live in the batch's
// arena.
struct RowRef {
  std::size_t id_offset = 0;
  std::size_t id_size = 0;
  std::size_t sealed_offset = 0;
  std::size_t sealed_size = 0;
  std::int64_t visited_at = 0;
  std::int64_t visit_count = 0;
};

// Rows read from the statement, in its order. Holds sealed records and ids
// only, never decrypted text.
class RowBatch {
 public:
  // Reads rows until the batch is full or the statement has no more. A
  // failure to step or to read a row ends the reading; it is kept so that it
  // is reported only if none of the rows read before it fails first.
  void fill(storage::Statement& select, const VisitSearchOptions& options,
            std::size_t max_rows) {
    bytes_.clear();
    rows_.clear();
    read_error_.reset();
    finished_ = false;
    while (rows_.empty() ||
           (rows_.size() < max_rows && bytes_.size() < options.batch_bytes)) {
      auto has_row = select.step();
      if (!has_row.ok()) return finish(operation_failed(has_row.error()));
      if (!*has_row) return finish(std::nullopt);
      if (auto read = read_row(select); !read.ok()) {
        return finish(operation_failed(read.error()));
      }
    }
  }

  std::size_t size() const { return rows_.size(); }
  const RowRef& row(std::size_t i) const { return rows_[i]; }
  std::string_view id(std::size_t i) const {
    return std::string_view(bytes_).substr(rows_[i].id_offset, rows_[i].id_size);
  }
  std::string_view sealed(std::size_t i) const {
    return std::string_view(bytes_).substr(rows_[i].sealed_offset, rows_[i].sealed_size);
  }
  // True once the statement has no more rows or failed.
  bool finished() const { return finished_; }
  const std::optional<CoreError>& read_error() const { return read_error_; }

 private:
  // The columns in the order of the statement, each with its storage class
  // checked: id (TEXT), sealed (BLOB), visited_at and visit_count (INTEGER).
  storage::DbResult<void> read_row(const storage::Statement& select) {
    RowRef row;
    TRY_ASSIGN(const std::string_view id, select.column_text_view(0));
    TRY_ASSIGN(const std::string_view sealed, select.column_blob_view(1));
    TRY_ASSIGN(row.visited_at, select.column_int64(2));
    TRY_ASSIGN(row.visit_count, select.column_int64(3));
    row.id_offset = bytes_.size();
    row.id_size = id.size();
    bytes_ += id;
    row.sealed_offset = bytes_.size();
    row.sealed_size = sealed.size();
    bytes_ += sealed;
    rows_.push_back(row);
    return {};
  }

  void finish(std::optional<CoreError> error) {
    finished_ = true;
    read_error_ = std::move(error);
  }

  std::string bytes_;
  std::vector<RowRef> rows_;
  std::optional<CoreError> read_error_;
  bool finished_ = false;
};

// The earliest failing row of a batch and its error. Rows after it cannot
// change the answer, so threads stop taking rows past it.
class FirstFailure {
 public:
  void offer(std::size_t row, CoreError error) {
    std::lock_guard lock(mutex_);
    if (row >= row_.load(std::memory_order_relaxed)) return;
    error_ = std::move(error);
    row_.store(row, std::memory_order_relaxed);
  }
  bool known_before(std::size_t row) const { return row_.load(std::memory_order_relaxed) < row; }
  // Read only after every thread of the batch has ended.
  std::optional<CoreError> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::atomic<std::size_t> row_{kNoRow};
  std::optional<CoreError> error_;
};

// Per row of a batch: the entry, when the row matched. Entries left over
// (past the limit, or of a failed batch) are wiped before they are dropped.
class BatchMatches {
 public:
  BatchMatches() = default;
  BatchMatches(const BatchMatches&) = delete;
  BatchMatches& operator=(const BatchMatches&) = delete;
  ~BatchMatches() { clear(); }

  void reset(std::size_t rows) {
    clear();
    entries_.resize(rows);
    matched_.assign(rows, 0);
  }
  void clear() {
    // Only a matched row's entry was ever written.
    for (std::size_t row = 0; row < entries_.size(); ++row) {
      if (matched_[row] != 0) entries_[row].wipe();
    }
    entries_.clear();
    matched_.clear();
  }
  // Each row is written by one thread only.
  void set(std::size_t row, HistoryEntry entry) {
    entries_[row] = std::move(entry);
    matched_[row] = 1;
  }
  bool matched(std::size_t row) const { return matched_[row] != 0; }
  HistoryEntry take(std::size_t row) { return std::move(entries_[row]); }

 private:
  std::vector<HistoryEntry> entries_;
  std::vector<std::uint8_t> matched_;
};

// The answer so far; wiped if the search fails before handing it over.
class Answer {
 public:
  Answer() = default;
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer() { wipe_entries(entries_); }

  std::size_t size() const { return entries_.size(); }
  void add(HistoryEntry entry) {
    if (entries_.size() == entries_.capacity()) grow();
    entries_.push_back(std::move(entry));
  }
  std::vector<HistoryEntry> release() { return std::exchange(entries_, {}); }

 private:
  // Moves the entries to a larger block by hand: a moved short text leaves
  // its bytes in the old block, which is wiped before it is freed.
  void grow() {
    std::vector<HistoryEntry> larger;
    larger.reserve(std::max<std::size_t>(16, entries_.capacity() * 2));
    for (HistoryEntry& entry : entries_) larger.push_back(std::move(entry));
    wipe_entries(entries_);
    entries_.swap(larger);
  }

  std::vector<HistoryEntry> entries_;
};

// The buffers of one thread, reused from row to row and wiped when the
// thread's work ends.
struct Scratch {
  Scratch() = default;
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    wipe_string(plaintext);
    wipe_string(folded);
  }

  std::string plaintext;
  std::string folded;
};

// One batch being opened and matched by several threads.
class BatchRun final : public SharedJob {
 public:
  BatchRun(const RowBatch& batch, const vault::StoreRecords& records, const FoldedQuery& query,
           bool matching, BatchMatches& matches)
      : batch_(batch), records_(records), query_(query), matching_(matching), matches_(matches) {}

  // Takes rows until none are left (or only rows after a known failure).
  void work() override {
    // This thread's current row: its plaintext and case-folded texts.
    Scratch scratch;
    for (;;) {
      const std::size_t start = next_.fetch_add(kRowsPerClaim, std::memory_order_relaxed);
      if (start >= batch_.size()) return;
      const std::size_t end = std::min(batch_.size(), start + kRowsPerClaim);
      for (std::size_t row = start; row < end; ++row) {
        if (failure_.known_before(row)) return;
        open_and_match(row, scratch);
      }
    }
  }

  std::optional<CoreError> take_failure() { return failure_.take(); }

 private:
  void open_and_match(std::size_t row, Scratch& scratch) {
    std::string& plaintext = scratch.plaintext;
    if (auto opened = records_.open_into(batch_.id(row), batch_.sealed(row), plaintext);
        !opened.ok()) {
      return failure_.offer(row, std::move(opened).error());
    }
    std::optional<VisitBlobView> visit = read_plain_visit_blob(plaintext);
    VisitBlob decoded;  // only for a record in another form than ours
    const WipedOnExit wipe_url(decoded.url);
    const WipedOnExit wipe_title(decoded.title);
    if (!visit) {
      auto blob = read_visit_blob(plaintext);
      if (!blob.ok()) {
        return failure_.offer(row, with_cause(core_error_new(ErrorCode::CryptoFailure, "decode visit"),
                                              blob.error().message));
      }
      decoded = std::move(blob).value();
      visit = VisitBlobView{decoded.url, decoded.title};
    }
    if (!matching_) return;
    if (!query_.matches(visit->url, scratch.folded) &&
        !query_.matches(visit->title, scratch.folded)) {
      return;
    }
    const RowRef& ref = batch_.row(row);
    matches_.set(row, HistoryEntry{std::string(batch_.id(row)), std::string(visit->url),
                                   std::string(visit->title), ref.visited_at, ref.visit_count});
  }

  const RowBatch& batch_;
  const vault::StoreRecords& records_;
  const FoldedQuery& query_;
  bool matching_;
  BatchMatches& matches_;
  std::atomic<std::size_t> next_{0};
  FirstFailure failure_;
};

unsigned thread_budget(const VisitSearchOptions& options) {
  if (options.threads != 0) return options.threads;
  return std::max(1U, std::thread::hardware_concurrency());
}

unsigned helpers_for(std::size_t rows, unsigned budget) {
  const std::size_t useful = rows / kRowsPerThread;
  return static_cast<unsigned>(std::min<std::size_t>(useful, budget - 1));
}

}  // namespace

Result<std::vector<HistoryEntry>> run_visit_search(storage::Statement& select,
                                                   const vault::UnlockedKeyring& keyring,
                                                   const FoldedQuery& query, std::uint64_t limit,
                                                   const VisitSearchOptions& options) {
  const vault::StoreRecords records(keyring, vault::StoreKind::History);  // one key per search
  const unsigned budget = thread_budget(options);
  Answer answer;
  BatchMatches matches;
  RowBatch batches[2];
  RowBatch* current = &batches[0];
  RowBatch* next = &batches[1];
  HelperPool helpers;  // after everything its threads use: joined first
  std::size_t batch_rows = std::min(options.batch_rows, kFirstBatchRows);
  current->fill(select, options, batch_rows);
  for (;;) {
    // Once the answer is full the remaining rows are still opened and read,
    // since any of them may fail the search, but no longer matched.
    const bool matching = answer.size() < limit;
    matches.reset(matching ? current->size() : 0);
    BatchRun run(*current, records, query, matching, matches);
    helpers.grow_to(helpers_for(current->size(), budget));
    helpers.post(run);
    batch_rows = std::min(options.batch_rows, batch_rows * 2);
    if (!current->finished()) next->fill(select, options, batch_rows);  // while helpers open rows
    run.work();
    helpers.retire();
    if (std::optional<CoreError> failure = run.take_failure()) return std::move(*failure);
    for (std::size_t row = 0; matching && row < current->size() && answer.size() < limit; ++row) {
      if (matches.matched(row)) answer.add(matches.take(row));
    }
    matches.clear();
    if (current->read_error()) return *current->read_error();
    if (current->finished()) break;
    std::swap(current, next);
  }
  return answer.release();
}

}  // namespace tessary::history
