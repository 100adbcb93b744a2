// A profile's bookmarks in bookmarks.db: a sealed record of URL, title and
// tags per bookmark, filed under a keyed hash of the URL. Adding a URL that
// is already bookmarked changes nothing and answers the existing bookmark;
// the look-up and the insert are one write transaction, so that this holds
// for connections of other processes on the same file too.
// The table has room for folders and a tree; every row written here is a
// top-level bookmark.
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

// The one schema step of bookmarks.db.
extern const storage::Migration kCreateBookmarks;

// Brings a bookmark database to this build's schema.
Result<void> migrate_bookmarks(storage::Connection& connection);

struct BookmarkAddResult {
  std::string bookmark_id;
  bool duplicate = false;
};

Result<BookmarkAddResult> add_bookmark(storage::Connection& connection,
                                       const vault::UnlockedKeyring& keyring, std::string_view url,
                                       std::string_view title, const std::vector<std::string>& tags,
                                       std::optional<std::string_view> parent_id,
                                       std::int64_t created_at);

}  // namespace tessary::history
