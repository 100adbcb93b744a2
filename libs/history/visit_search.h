// The work of one history search: the rows of the search's statement are read
// in batches of bounded size, and each batch is opened and matched on several
// threads while the next one is read. Results come out in the statement's
// order and stop at the limit exactly as if every row had been opened and
// matched in turn on one thread; the first row that cannot be read, opened or
// decoded fails the search, whatever the limit.
//
// What a search holds at any time is two batches of sealed rows, the entries
// that may still reach the answer (at most one batch's worth, and never more
// than `limit` once merged) and one decrypted record per thread: never the
// whole history. Decrypted text is wiped before its memory is let go of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "history/case_fold.h"
#include "history/history_store.h"
#include "storage/connection.h"
#include "vault/keyring.h"

namespace tessary::history {

struct VisitSearchOptions {
  // A batch closes when it holds this many rows or this many bytes of ids and
  // sealed records (always at least one row).
  std::size_t batch_rows = 4096;
  std::size_t batch_bytes = std::size_t{4} << 20;
  // Threads that open and match rows, the caller's own included; 0 takes
  // the machine's hardware threads.
  unsigned threads = 0;
};

// Runs the search over the rows of `select` ("SELECT id, sealed, visited_at,
// visit_count ..." in the answer's order). A row matches when its URL or
// its title matches `query`; the empty query matches every row.
Result<std::vector<HistoryEntry>> run_visit_search(storage::Statement& select,
                                                   const vault::UnlockedKeyring& keyring,
                                                   const FoldedQuery& query, std::uint64_t limit,
                                                   const VisitSearchOptions& options = {});

}  // namespace tessary::history
