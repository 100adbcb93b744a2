/*
 * Looks up a row id by URL hash. It picks one of two fixed SELECT statements for the table, binds
 * the hash, steps once and reads the first column. Every storage failure is passed back through
 * TRY rather than read as absence.
 */
#include "history/url_hash_lookup.h"

namespace tessary::history {

storage::DbResult<std::optional<std::string>> find_by_url_hash(storage::Connection& connection,
                                                               UrlHashedTable table,
                                                               const std::string& url_hash) {
  // One fixed statement per table: a table's name is never put together
  // from text.
  const char* const sql = table == UrlHashedTable::Visits
                              ? "SELECT id FROM visits WHERE url_hash = ?1 LIMIT 1"
                              : "SELECT id FROM bookmarks WHERE url_hash = ?1 LIMIT 1";
  TRY_ASSIGN(storage::Statement find, connection.prepare(sql));
  TRY(find.bind_text(1, url_hash));
  TRY_ASSIGN(const bool found, find.step());
  // An empty optional means the statement found no row, which is distinct from an error; with
  // LIMIT 1 only the first matching id is ever read.
  if (!found) return std::optional<std::string>();
  TRY_ASSIGN(std::string id, find.column_text(0));
  return std::optional<std::string>(std::move(id));
}

}  // namespace tessary::history
