#include "storage/open_database.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

namespace tessary::storage {
namespace {

using testing::mode_of;
using testing::TempDir;

std::string pragma_text(Connection& db, const char* sql) {
  auto statement = db.prepare(sql);
  EXPECT_TRUE(statement.ok());
  EXPECT_TRUE(*statement->step());
  auto value = statement->column_text(0);
  if (value.ok()) return *value;
  return std::to_string(*statement->column_int64(0));
}

TEST(OpenDatabase, OpenFlagsAreTheDocumentedOnes) {
  EXPECT_EQ(database_open_flags() & 0xffff, 0x8046);
  EXPECT_NE(database_open_flags() & 0x02000000, 0);  // extended result codes
}

TEST(OpenDatabase, FileDatabasesUseWriteAheadLoggingAndTheirSettings) {
  TempDir temp;
  auto db = open_database_file(temp.file("a.db"));
  ASSERT_TRUE(db.ok()) << db.error().message;
  EXPECT_EQ(pragma_text(*db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma_text(*db, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(pragma_text(*db, "PRAGMA trusted_schema"), "0");
  EXPECT_EQ(pragma_text(*db, "PRAGMA busy_timeout"), "5000");
}

TEST(OpenDatabase, MemoryDatabasesArePrivateAndNeverAskedForWal) {
  auto first = open_memory_database();
  auto second = open_memory_database();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(pragma_text(*first, "PRAGMA journal_mode"), "memory");
  EXPECT_EQ(pragma_text(*first, "PRAGMA foreign_keys"), "1");
  ASSERT_TRUE(first->execute_batch("CREATE TABLE only_here (x INTEGER)").ok());
  EXPECT_FALSE(second->prepare("SELECT * FROM only_here").ok());
}

TEST(OpenDatabase, DatabaseFilesAndTheirLogsAreForTheOwnerOnly) {
  TempDir temp;
  const mode_t old_mask = ::umask(0);  // the widest the process could give
  {
    auto db = open_database_file(temp.file("a.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);").ok());
    for (const char* name : {"a.db", "a.db-wal", "a.db-shm"}) {
      ASSERT_TRUE(std::filesystem::exists(temp.file(name))) << name;
      EXPECT_EQ(mode_of(temp.file(name)), 0600U) << name;
    }
  }
  // A file left readable by an earlier run is narrowed on the next open.
  ASSERT_EQ(::chmod(temp.file("a.db").c_str(), 0644), 0);
  {
    auto db = open_database_file(temp.file("a.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->execute_batch("INSERT INTO t VALUES (2);").ok());
    for (const char* name : {"a.db", "a.db-wal", "a.db-shm"}) {
      EXPECT_EQ(mode_of(temp.file(name)), 0600U) << name;
    }
  }
  ::umask(old_mask);
}

TEST(OpenDatabase, OpenFailuresAreStorageFailuresWithACause) {
  TempDir temp;
  const std::string cases[] = {
      temp.file("missing-dir/a.db"),
      std::string("a\0b.db", 6),
      temp.path().string(),  // a directory
  };
  for (const std::string& path : cases) {
    auto db = open_database_file(path);
    ASSERT_FALSE(db.ok()) << path;
    EXPECT_EQ(db.error().code, ErrorCode::StorageFailure);
    EXPECT_EQ(db.error().message, "The database file could not be opened.");
    EXPECT_EQ(db.error().diagnostics.count("cause"), 1U);
  }
}

TEST(OpenDatabase, WalRepliesAreComparedWithoutRegardToAsciiCase) {
  for (const char* yes : {"wal", "WAL", "Wal", "wAl"}) EXPECT_TRUE(is_wal_reply(yes)) << yes;
  for (const char* no : {"", "wa", "wal ", "walx", "delete", "memory", "w\xc3\xa1l"}) {
    EXPECT_FALSE(is_wal_reply(no)) << no;
  }
}

}  // namespace
}  // namespace tessary::storage
