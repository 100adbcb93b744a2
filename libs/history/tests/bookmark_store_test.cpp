/*
 * Tests the bookmark store, mostly on an in-memory database from the fixture and once on a file
 * shared by two connections. The fixture migrates the schema before each test, adds bookmarks
 * through add_bookmark with one fixed time, and reads a row's sealed column back through the
 * keyring to see the stored payload. The tests check that a URL already stored answers the
 * existing id with duplicate set and leaves its payload as it was, that a missing parent fails and
 * writes nothing, that a failed lookup writes nothing, and that migrating twice records one
 * version.
 */
#include "history/bookmark_store.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/tests/store_fixture.h"
#include "test_support/temp_dir.h"

namespace tessary::history {
namespace {

using namespace history::testing;

class BookmarkStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(migrate_bookmarks(db).ok()); }

  // The defaults make a top-level bookmark without tags; every add is stamped 1700000000, which
  // the row test reads back from created_at.
  Result<BookmarkAddResult> add(std::string_view url, std::string_view title = "t",
                                const std::vector<std::string>& tags = {},
                                std::optional<std::string_view> parent = std::nullopt) {
    return add_bookmark(db, keyring, url, title, tags, parent, 1700000000);
  }

  // Opens the row's sealed blob under the Bookmarks store kind and the row's id; when opening
  // fails the EXPECT records it and an empty string comes back.
  std::string payload_of(const std::string& id) {
    auto statement = db.prepare("SELECT sealed FROM bookmarks WHERE id = ?1");
    EXPECT_TRUE(statement->bind_text(1, id).ok());
    EXPECT_TRUE(*statement->step());
    auto plain = keyring.open_record(vault::StoreKind::Bookmarks, id, *statement->column_blob(0));
    EXPECT_TRUE(plain.ok());
    return plain.ok() ? *plain : std::string();
  }

  storage::Connection db = memory_database();
  vault::UnlockedKeyring keyring = keyring_for("9d3f1c2a-7b4e-4a8f-b1d2-3e4f5a6b7c8d");
};

TEST_F(BookmarkStoreTest, TheSameUrlTwiceIsOneBookmark) {
  auto first = add("https://a.example/", "First");
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(first->duplicate);
  auto second = add("https://a.example/", "Other title", {"tag"});
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->duplicate);
  EXPECT_EQ(second->bookmark_id, first->bookmark_id);
  EXPECT_EQ(count_rows(db, "bookmarks"), 1);
  // The second add's title and tag were not stored: a duplicate changes nothing in the existing
  // row.
  EXPECT_EQ(payload_of(first->bookmark_id), R"({"url":"https://a.example/","title":"First","tags":[]})");

  // Only the host's case differs, yet this is a new bookmark: the duplicate check matches URLs
  // exactly, not after folding case.
  auto other_case = add("https://A.example/");
  ASSERT_TRUE(other_case.ok());
  EXPECT_FALSE(other_case->duplicate);
  EXPECT_EQ(count_rows(db, "bookmarks"), 2);
}

TEST_F(BookmarkStoreTest, RowsAreTopLevelBookmarksWithTheirTagsSealed) {
  auto added = add("https://b.example/", "B \"quoted\"", {"b", "a"});
  ASSERT_TRUE(added.ok());
  // Tags keep the order they were given in, and the quote in the title is escaped in the JSON.
  EXPECT_EQ(payload_of(added->bookmark_id),
            R"({"url":"https://b.example/","title":"B \"quoted\"","tags":["b","a"]})");
  auto row = db.prepare("SELECT parent_id IS NULL, is_folder, url_hash, created_at FROM bookmarks");
  ASSERT_TRUE(*row->step());
  EXPECT_EQ(*row->column_int64(0), 1);
  EXPECT_EQ(*row->column_int64(1), 0);
  EXPECT_EQ(*row->column_text(2), keyring.url_hash(vault::StoreKind::Bookmarks, "https://b.example/"));
  // The same URL hashes differently per store kind, so history and bookmark hashes cannot be
  // compared.
  EXPECT_NE(*row->column_text(2), keyring.url_hash(vault::StoreKind::History, "https://b.example/"));
  EXPECT_EQ(*row->column_int64(3), 1700000000);
}

TEST_F(BookmarkStoreTest, AParentMustExist) {
  auto orphan = add("https://c.example/", "t", {}, "no-such-folder");
  ASSERT_FALSE(orphan.ok());
  EXPECT_EQ(orphan.error().code, ErrorCode::StorageFailure);
  EXPECT_EQ(orphan.error().message, "The local database could not complete an operation.");
  // The user sees only the generic message; the SQLite cause is kept in the diagnostics.
  EXPECT_NE(orphan.error().diagnostics.at("cause").find("FOREIGN KEY"), std::string::npos);
  EXPECT_EQ(count_rows(db, "bookmarks"), 0);

  // A folder row inserted straight through SQL, with an empty sealed blob, is enough for the
  // foreign key to accept it as a parent.
  ASSERT_TRUE(db.execute_batch("INSERT INTO bookmarks (id, is_folder, sealed, created_at) "
                               "VALUES ('folder', 1, x'', 0)").ok());
  auto child = add("https://c.example/", "t", {}, "folder");
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(count_rows(db, "bookmarks"), 2);
}

TEST_F(BookmarkStoreTest, AFailedLookupWritesNothing) {
  ASSERT_TRUE(add("https://a.example/").ok());
  {
    // With reads of url_hash denied, the duplicate lookup fails, and the add must fail before
    // inserting, so the count stays at one.
    DenyColumnReads deny(db, "bookmarks", "url_hash");
    auto again = add("https://a.example/");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ErrorCode::StorageFailure);
    EXPECT_EQ(again.error().message, "The local database could not complete an operation.");
  }
  EXPECT_EQ(count_rows(db, "bookmarks"), 1);
}

// Two connections to one bookmarks.db adding the same URLs at once: one of
// them adds each bookmark, the other finds it and answers the same id.
TEST(BookmarksOnDisk, TwoConnectionsAddingAtOnceMakeOneBookmarkPerUrl) {
  constexpr int kUrls = 60;
  tessary::testing::TempDir temp;
  const std::string path = temp.file("bookmarks.db");
  vault::UnlockedKeyring keyring = keyring_for("d8e2f3a4-b5c6-4d7e-9f80-1a2b3c4d5e6f");
  std::mutex answers_mutex;
  std::map<std::string, std::vector<BookmarkAddResult>> answers;
  // Both connections add every URL at once; answers is shared between their threads, hence the
  // mutex.
  on_two_connections_at_once(path, migrate_bookmarks, [&](storage::Connection& db) {
    for (int i = 0; i < kUrls; ++i) {
      const std::string url = "https://race.example/" + std::to_string(i);
      auto added = add_bookmark(db, keyring, url, "", {}, std::nullopt, 1700000000);
      ASSERT_TRUE(added.ok()) << added.error().message;
      const std::lock_guard lock(answers_mutex);
      answers[url].push_back(*added);
    }
  });
  auto db = storage::open_database_file(path);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(count_rows(*db, "bookmarks"), kUrls);
  for (const auto& [url, both] : answers) {
    // Each URL is answered once per connection, both with the same id, and exactly one of the two
    // reports a duplicate.
    ASSERT_EQ(both.size(), 2U) << url;
    EXPECT_EQ(both[0].bookmark_id, both[1].bookmark_id) << url;
    EXPECT_NE(both[0].duplicate, both[1].duplicate) << url;
  }
}

TEST(BookmarkMigration, RunsOnceOnAFreshDatabase) {
  storage::Connection db = memory_database();
  ASSERT_TRUE(migrate_bookmarks(db).ok());
  // The second migration finds the version already recorded and adds nothing.
  ASSERT_TRUE(migrate_bookmarks(db).ok());
  EXPECT_EQ(count_rows(db, "schema_version"), 1);
  auto statement = db.prepare("SELECT name FROM schema_version");
  ASSERT_TRUE(*statement->step());
  EXPECT_EQ(*statement->column_text(0), "create_bookmarks");
}

}  // namespace
}  // namespace tessary::history
