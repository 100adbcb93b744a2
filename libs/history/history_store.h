// A profile's browsing history in history.db. Each visited URL is one row: a
// sealed record of the URL and the page title, filed under a keyed hash of
// the URL so that a later visit finds it without opening anything. Only
// times, counts, visit ids and URL hashes are in the clear.
//
// Calls come one at a time (the caller holds the profiles mutex and the read
// side of the keyring's lock); the connection belongs to the profile's
// session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "storage/connection.h"
#include "storage/migrations.h"
#include "vault/keyring.h"

namespace tessary::history {

// The one schema step of history.db.
extern const storage::Migration kCreateHistory;

// Brings a history database to this build's schema.
Result<void> migrate_history(storage::Connection& connection);

struct HistoryEntry {
  std::string id;
  std::string url;
  std::string title;
  std::int64_t visited_at = 0;
  std::int64_t visit_count = 0;

  // Overwrites the decrypted text (URL and title) with zeros; for an entry
  // whose answer has been written.
  void wipe();

  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// Records a visit and answers the visit id: a new row for a URL not seen
// before, else the existing row with its count raised and its time moved to
// `visited_at` when that is later (its stored URL and title stay). The
// look-up and the write are one write transaction, so that connections of
// other processes on the same file never file one URL twice. With `enabled`
// false nothing is hashed, read or written and the answer is none.
Result<std::optional<std::string>> record_visit(storage::Connection& connection,
                                                const vault::UnlockedKeyring& keyring,
                                                std::string_view url, std::string_view title,
                                                std::int64_t visited_at, bool enabled);

// Opens every stored visit and answers, latest first, at most `limit` whose
// URL or title contains the query, all three compared after full Unicode
// case folding. Any row that cannot be read or opened fails the search.
// Rows are opened and matched on the machine's cores, in batches, so the
// memory a search holds is bounded by its limit and a batch, not by the
// history; every thread has ended before this returns. The caller wipes the
// answer's entries once it has written them.
Result<std::vector<HistoryEntry>> search_history(storage::Connection& connection,
                                                 const vault::UnlockedKeyring& keyring,
                                                 std::string_view query, std::uint64_t limit);

// HistoryEntry::wipe for each entry.
void wipe_entries(std::vector<HistoryEntry>& entries);

}  // namespace tessary::history
