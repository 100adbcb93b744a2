#include "history/history_store.h"

#include <array>

#include "common/random.h"
#include "common/wipe.h"
#include "history/case_fold.h"
#include "history/sealed_payload.h"
#include "history/url_hash_lookup.h"
#include "history/visit_search.h"
#include "storage/storage_error.h"

namespace tessary::history {

namespace {

using vault::StoreKind;

// A visit reported late (an earlier time than the one stored) still counts,
// but never moves the row back in time: the row keeps the latest visit.
storage::DbResult<void> count_visit(storage::Connection& connection, const std::string& id,
                                    std::int64_t visited_at) {
  TRY_ASSIGN(storage::Statement update,
             connection.prepare("UPDATE visits SET visit_count = visit_count + 1, "
                                "visited_at = max(visited_at, ?2) WHERE id = ?1"));
  TRY(update.bind_text(1, id));
  TRY(update.bind_int64(2, visited_at));
  return update.run();
}

storage::DbResult<void> insert_visit(storage::Connection& connection, const std::string& id,
                                     const std::string& url_hash, const std::string& sealed,
                                     std::int64_t visited_at) {
  TRY_ASSIGN(storage::Statement insert,
             connection.prepare("INSERT INTO visits (id, url_hash, sealed, visited_at, "
                                "visit_count) VALUES (?1, ?2, ?3, ?4, 1)"));
  TRY(insert.bind_text(1, id));
  TRY(insert.bind_text(2, url_hash));
  TRY(insert.bind_blob(3, sealed));
  TRY(insert.bind_int64(4, visited_at));
  return insert.run();
}

// The search's statement over every row, latest visit first; among visits
// of one time, the URL recorded first comes last. That is the order the
// time index keeps (each entry ends with its row's id), so it is read
// without a sort, and it holds whatever plan the database chooses.
storage::DbResult<storage::Statement> select_all_visits(storage::Connection& connection) {
  return connection.prepare(
      "SELECT id, sealed, visited_at, visit_count FROM visits ORDER BY visited_at DESC, rowid DESC");
}

}  // namespace

const storage::Migration kCreateHistory = {
    "create_history",
    "CREATE TABLE visits ("
    "id TEXT PRIMARY KEY, "
    "url_hash TEXT NOT NULL, "
    "sealed BLOB NOT NULL, "
    "visited_at INTEGER NOT NULL, "
    "visit_count INTEGER NOT NULL DEFAULT 1"
    ") STRICT;\n"
    "CREATE INDEX idx_visits_url_hash ON visits(url_hash);\n"
    "CREATE INDEX idx_visits_visited_at ON visits(visited_at);",
    1,
};

Result<void> migrate_history(storage::Connection& connection) {
  const std::array<storage::Migration, 1> steps = {kCreateHistory};
  TRY(storage::run_migrations(connection, steps));
  return {};
}

Result<std::optional<std::string>> record_visit(storage::Connection& connection,
                                                const vault::UnlockedKeyring& keyring,
                                                std::string_view url, std::string_view title,
                                                std::int64_t visited_at, bool enabled) {
  if (!enabled) return std::optional<std::string>();
  const std::string url_hash = keyring.url_hash(StoreKind::History, url);

  // The look-up and the write it decides are one write transaction: another
  // core on the same data directory cannot find the URL absent at the same
  // time and file it a second time. A failure rolls everything back.
  TRY_ASSIGN(storage::Transaction transaction,
             storage::checked(storage::Transaction::begin_write(connection)));
  TRY_ASSIGN(std::optional<std::string> existing,
             storage::checked(find_by_url_hash(connection, UrlHashedTable::Visits, url_hash)));
  if (existing) {
    TRY(storage::checked(count_visit(connection, *existing, visited_at)));
  } else {
    existing = new_random_uuid();
    TRY_ASSIGN(const std::string sealed,
               keyring.seal_record(StoreKind::History, *existing, write_visit_blob(url, title)));
    TRY(storage::checked(insert_visit(connection, *existing, url_hash, sealed, visited_at)));
  }
  TRY(storage::checked(transaction.commit()));
  return existing;
}

Result<std::vector<HistoryEntry>> search_history(storage::Connection& connection,
                                                 const vault::UnlockedKeyring& keyring,
                                                 std::string_view query, std::uint64_t limit) {
  const FoldedQuery folded(query);
  TRY_ASSIGN(storage::Statement select, storage::checked(select_all_visits(connection)));
  return run_visit_search(select, keyring, folded, limit);
}

void HistoryEntry::wipe() {
  wipe_string(url);
  wipe_string(title);
}

void wipe_entries(std::vector<HistoryEntry>& entries) {
  for (HistoryEntry& entry : entries) entry.wipe();
}

}  // namespace tessary::history
