#include "storage/open_database.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

namespace tessary::storage {
namespace {

using testing::mode_of;
using testing::TempDir;

// Steps the statement once and reads column 0 as text; when that read fails it falls back to the
// 64-bit integer form in decimal. The EXPECTs only record failures and do not stop the helper.
std::string pragma_text(Connection& db, const char* sql) {
  auto statement = db.prepare(sql);
  EXPECT_TRUE(statement.ok());
  EXPECT_TRUE(*statement->step());
  auto value = statement->column_text(0);
  if (value.ok()) return *value;
  return std::to_string(*statement->column_int64(0));
}

TEST(OpenDatabase, OpenFlagsAreTheDocumentedOnes) {
  // Only the low 16 bits are compared whole; the two high bits are checked one at a time, so other
  // high bits may vary without failing the test.
  EXPECT_EQ(database_open_flags() & 0xffff, 0x8046);
  EXPECT_NE(database_open_flags() & 0x02000000, 0);  // extended result codes
  EXPECT_NE(database_open_flags() & 0x01000000, 0);  // no symbolic link in the path
}

TEST(OpenDatabase, FileDatabasesUseWriteAheadLoggingAndTheirSettings) {
  TempDir temp;
  auto db = open_database_file(temp.file("a.db"));
  ASSERT_TRUE(db.ok()) << db.error().message;
  // Each setting is read back through the same connection, so the check covers what the open left
  // in force.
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
  // Two opens give two separate databases: a table made in the first is unknown to the second, so
  // preparing a query on it there fails.
  ASSERT_TRUE(first->execute_batch("CREATE TABLE only_here (x INTEGER)").ok());
  EXPECT_FALSE(second->prepare("SELECT * FROM only_here").ok());
}

TEST(OpenDatabase, DatabaseFilesAndTheirLogsAreForTheOwnerOnly) {
  TempDir temp;
  // With a zero mask, any mode the files end up with comes from the open itself and not from the
  // process mask; the old mask is put back at the end.
  const mode_t old_mask = ::umask(0);  // the widest the process could give
  {
    auto db = open_database_file(temp.file("a.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1);").ok());
    // The insert makes the write-ahead log and shared-memory files exist, so all three can be
    // checked for 0600.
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
    // A write after reopening touches the companion files again; they must stay 0600 along with
    // the narrowed main file.
    ASSERT_TRUE(db->execute_batch("INSERT INTO t VALUES (2);").ok());
    for (const char* name : {"a.db", "a.db-wal", "a.db-shm"}) {
      EXPECT_EQ(mode_of(temp.file(name)), 0600U) << name;
    }
  }
  ::umask(old_mask);
}

TEST(OpenDatabase, OpenFailuresAreStorageFailuresWithACause) {
  TempDir temp;
  // A missing parent folder, a path with an embedded NUL byte (the six-byte string keeps the '\0'
  // inside the path) and a directory where a file is expected.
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
    // Each failure carries exactly one "cause" entry, whatever its text.
    EXPECT_EQ(db.error().diagnostics.count("cause"), 1U);
  }
}

TEST(OpenDatabase, WalRepliesAreComparedWithoutRegardToAsciiCase) {
  for (const char* yes : {"wal", "WAL", "Wal", "wAl"}) EXPECT_TRUE(is_wal_reply(yes)) << yes;
  // A prefix, a trailing space, a suffix, other journal modes and a non-ASCII byte pair in place
  // of the middle letter must all fail.
  for (const char* no : {"", "wa", "wal ", "walx", "delete", "memory", "w\xc3\xa1l"}) {
    EXPECT_FALSE(is_wal_reply(no)) << no;
  }
}

TEST(OpenDatabase, LinksInPlaceOfTheFileOrItsCompanionsAreRefusedByName) {
  // Each round plants a link under one name the open would use, the database or its -wal, -shm or
  // -journal companion, pointing at a 0644 file outside the private subfolder.
  for (const char* planted : {"a.db", "a.db-wal", "a.db-shm", "a.db-journal"}) {
    TempDir temp;
    std::ofstream(temp.file("target")) << "someone else's";
    ASSERT_EQ(::chmod(temp.file("target").c_str(), 0644), 0);
    auto top = Directory::open(temp.path().string());
    ASSERT_TRUE(top.ok());
    auto folder = top->make_private_subdir("profile");
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(::symlink(temp.file("target").c_str(), temp.file(std::string("profile/") + planted).c_str()), 0);

    auto db = open_database_file(*folder, "a.db");
    ASSERT_FALSE(db.ok()) << planted;
    EXPECT_EQ(db.error().code, ErrorCode::StorageFailure);
    EXPECT_EQ(db.error().message, "A symbolic link was found in the data directory and was not followed.");
    // The diagnostics name only the link, relative to the top Directory through the subfolder's
    // "profile/" label.
    EXPECT_EQ(db.error().diagnostics, (std::map<std::string, std::string>{{"file", std::string("profile/") + planted}}));
    // The target keeps its mode and its one line of content, so the open neither narrowed nor
    // wrote through the link.
    EXPECT_EQ(mode_of(temp.file("target")), 0644U) << planted;
    std::ifstream in(temp.file("target"));
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "someone else's") << planted;
  }
}

TEST(OpenDatabase, LinksInTheFolderPathTheCallerGivesAreResolved) {
  TempDir temp;
  ASSERT_EQ(::mkdir(temp.file("real").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(temp.file("real").c_str(), temp.file("linked").c_str()), 0);
  // The folder given by path is the caller's choice; links in it are resolved.
  auto through_link = open_database_file(temp.file("linked/a.db"));
  ASSERT_TRUE(through_link.ok()) << through_link.error().message;
  // The file is found under the real folder, so the link in the given path was followed.
  EXPECT_TRUE(std::filesystem::exists(temp.file("real/a.db")));
}

TEST(OpenDatabase, AFileLeftReadOnlyIsOpenedForWriting) {
  TempDir temp;
  {
    auto db = open_database_file(temp.file("a.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE t (x INTEGER);").ok());
  }
  // A 0400 mode is put on the existing file; the next open must bring it back to 0600 and the
  // insert must succeed on that connection.
  ASSERT_EQ(::chmod(temp.file("a.db").c_str(), 0400), 0);
  auto db = open_database_file(temp.file("a.db"));
  ASSERT_TRUE(db.ok()) << db.error().message;
  EXPECT_EQ(mode_of(temp.file("a.db")), 0600U);
  EXPECT_TRUE(db->execute_batch("INSERT INTO t VALUES (1);").ok());
}

// A file that no mode change makes writable (immutable, here) gives no
// connection at all rather than a read-only one.
TEST(OpenDatabase, AFileThatStaysReadOnlyIsRefused) {
  TempDir temp;
  {
    auto db = open_database_file(temp.file("a.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->execute_batch("CREATE TABLE t (x INTEGER);").ok());
  }
  // The descriptor stays open so the immutable flag can be cleared afterwards; TempDir could not
  // delete an immutable file.
  const int fd = ::open(temp.file("a.db").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // Reads the inode flags, then in a comma expression adds the immutable flag and writes them
  // back; immutable is true only if both ioctl calls succeed.
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "cannot make a file immutable here (needs root and a file system that can)";
  }
  auto db = open_database_file(temp.file("a.db"));
  // The flag is cleared before any ASSERT, so a failing check cannot leave an immutable file
  // behind.
  flags &= ~FS_IMMUTABLE_FL;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error().code, ErrorCode::StorageFailure);
  EXPECT_EQ(db.error().message, "The database file could not be opened for writing.");
  // The file is given as the bare name "a.db", not as the full temporary path.
  EXPECT_EQ(db.error().diagnostics.at("file"), "a.db");
}

}  // namespace
}  // namespace tessary::storage
