// The look-up both stores make before they file a URL: visits and bookmarks
// are filed under a keyed hash of their URL, one row per URL.
#pragma once

#include <optional>
#include <string>

#include "storage/connection.h"

namespace tessary::history {

// The tables whose rows are filed under a keyed hash of their URL.
enum class UrlHashedTable { Visits, Bookmarks };

// The id of the row of `table` filed under `url_hash`, if any. A failing
// lookup is an error, never "no row": taking it for one would file a second
// row for the same URL.
storage::DbResult<std::optional<std::string>> find_by_url_hash(storage::Connection& connection,
                                                               UrlHashedTable table,
                                                               const std::string& url_hash);

}  // namespace tessary::history
