/*
 * Stores bookmarks as rows of a single table created by one migration step. add_bookmark hashes
 * the URL with the keyring, then opens a write transaction and looks up a row by that hash. If a
 * row exists, its id is returned. Otherwise the URL, title and tags are sealed as JSON under a
 * fresh random id and inserted, and the transaction is committed.
 */
#include "history/bookmark_store.h"

#include <array>

#include "common/random.h"
#include "history/sealed_payload.h"
#include "history/url_hash_lookup.h"
#include "storage/storage_error.h"

namespace tessary::history {

namespace {

// Writes one row with is_folder fixed at 0. An absent parent_id is bound as NULL, which the
// foreign key accepts as a row with no parent.
storage::DbResult<void> insert_bookmark(storage::Connection& connection, const std::string& id,
                                        std::optional<std::string_view> parent_id,
                                        const std::string& url_hash, const std::string& sealed,
                                        std::int64_t created_at) {
  TRY_ASSIGN(storage::Statement insert,
             connection.prepare("INSERT INTO bookmarks (id, parent_id, url_hash, is_folder, "
                                "sealed, created_at) VALUES (?1, ?2, ?3, 0, ?4, ?5)"));
  TRY(insert.bind_text(1, id));
  if (parent_id) {
    TRY(insert.bind_text(2, *parent_id));
  } else {
    TRY(insert.bind_null(2));
  }
  TRY(insert.bind_text(3, url_hash));
  // The sealed record is bound as a blob to match the BLOB column of the STRICT table.
  TRY(insert.bind_blob(4, sealed));
  TRY(insert.bind_int64(5, created_at));
  return insert.run();
}

}  // namespace

// This is schema version 1. Deleting a folder row cascades to its children, and the url_hash index
// serves look-ups by hash.
const storage::Migration kCreateBookmarks = {
    "create_bookmarks",
    "CREATE TABLE bookmarks ("
    "id TEXT PRIMARY KEY, "
    "parent_id TEXT REFERENCES bookmarks(id) ON DELETE CASCADE, "
    "url_hash TEXT, "
    "is_folder INTEGER NOT NULL, "
    "sealed BLOB NOT NULL, "
    "created_at INTEGER NOT NULL"
    ") STRICT;\n"
    "CREATE INDEX idx_bookmarks_parent ON bookmarks(parent_id);\n"
    "CREATE INDEX idx_bookmarks_url_hash ON bookmarks(url_hash);",
    1,
};

Result<void> migrate_bookmarks(storage::Connection& connection) {
  const std::array<storage::Migration, 1> steps = {kCreateBookmarks};
  TRY(storage::run_migrations(connection, steps));
  return {};
}

Result<BookmarkAddResult> add_bookmark(storage::Connection& connection,
                                       const vault::UnlockedKeyring& keyring, std::string_view url,
                                       std::string_view title, const std::vector<std::string>& tags,
                                       std::optional<std::string_view> parent_id,
                                       std::int64_t created_at) {
  // Computed before the transaction opens, since it depends only on the keyring and the URL.
  const std::string url_hash = keyring.url_hash(vault::StoreKind::Bookmarks, url);
  // One write transaction from the look-up to the insert, so that two cores
  // adding the same URL at once make one bookmark, not two.
  TRY_ASSIGN(storage::Transaction transaction,
             storage::checked(storage::Transaction::begin_write(connection)));
  TRY_ASSIGN(std::optional<std::string> existing,
             storage::checked(find_by_url_hash(connection, UrlHashedTable::Bookmarks, url_hash)));
  // A duplicate returns the stored id with duplicate set. The existing row's title, tags and
  // parent stay as they are, and nothing is committed.
  if (existing) return BookmarkAddResult{std::move(*existing), true};

  // The id is chosen before sealing because seal_record takes it along with the payload.
  std::string id = new_random_uuid();
  TRY_ASSIGN(const std::string sealed,
             keyring.seal_record(vault::StoreKind::Bookmarks, id,
                                 write_bookmark_payload(url, title, tags)));
  TRY(storage::checked(insert_bookmark(connection, id, parent_id, url_hash, sealed, created_at)));
  // Commit is reached only after the insert succeeds; any earlier failure returns before it.
  TRY(storage::checked(transaction.commit()));
  return BookmarkAddResult{std::move(id), false};
}

}  // namespace tessary::history
