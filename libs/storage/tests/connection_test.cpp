/*
 * Checks the Connection wrapper against a private in-memory database holding one STRICT table t,
 * keyed by text. SetUp opens and creates it before each case, insert binds and runs one row, and
 * count reads count(*) from the first column. The cases cover typed column readers, empty blob
 * binding, engine error text, the three ways a transaction ends, and multi-statement batches.
 */
#include "storage/connection.h"

#include <gtest/gtest.h>

#include "storage/open_database.h"

namespace tessary::storage {
namespace {

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_memory_database();
    ASSERT_TRUE(opened.ok());
    db = std::move(opened).value();
    // The primary key on k is what makes a second 'a' fail as a UNIQUE constraint in the
    // error-text case.
    ASSERT_TRUE(db.execute_batch("CREATE TABLE t (k TEXT PRIMARY KEY, v ANY) STRICT;").ok());
  }

  void insert(std::string_view key, std::int64_t value) {
    auto statement = db.prepare("INSERT INTO t (k, v) VALUES (?1, ?2)");
    ASSERT_TRUE(statement.ok());
    ASSERT_TRUE(statement->bind_text(1, key).ok());
    ASSERT_TRUE(statement->bind_int64(2, value).ok());
    ASSERT_TRUE(statement->run().ok());
  }

  // Reads column 0 of the single row that count(*) returns.
  std::int64_t count() {
    auto statement = db.prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(statement.ok() && statement->step().ok());
    return *statement->column_int64(0);
  }

  Connection db;
};

TEST_F(ConnectionTest, ColumnReadersDemandTheStorageClass) {
  // Column 3 is NULL and column 4 a zero-length blob: each reader accepts only its own storage
  // class, refuses NULL too, and the INTEGER reader's message names the class it wanted.
  auto statement = db.prepare("SELECT 'text', x'00ff', 7, NULL, x''");
  ASSERT_TRUE(statement.ok());
  ASSERT_TRUE(*statement->step());
  EXPECT_EQ(*statement->column_text(0), "text");
  EXPECT_EQ(*statement->column_blob(1), std::string("\x00\xff", 2));
  EXPECT_EQ(*statement->column_int64(2), 7);
  EXPECT_EQ(*statement->column_blob(4), "");
  EXPECT_FALSE(statement->column_blob(0).ok());
  EXPECT_FALSE(statement->column_text(1).ok());
  EXPECT_FALSE(statement->column_int64(0).ok());
  EXPECT_FALSE(statement->column_text(3).ok());
  EXPECT_NE(statement->column_int64(3).error().message.find("is not an INTEGER"), std::string::npos);
}

TEST_F(ConnectionTest, EmptyBlobsBindAsBlobsNotNull) {
  // Binding "" as a blob must keep the BLOB class, so typeof reports "blob" rather than "null".
  auto statement = db.prepare("SELECT typeof(?1)");
  ASSERT_TRUE(statement.ok());
  ASSERT_TRUE(statement->bind_blob(1, "").ok());
  ASSERT_TRUE(*statement->step());
  EXPECT_EQ(*statement->column_text(0), "blob");
}

TEST_F(ConnectionTest, EngineFailuresCarryTheEngineText) {
  // A misspelt keyword and a text holding two statements both fail at prepare; the duplicate key
  // below prepares fine and fails only when run.
  auto bad = db.prepare("SELEC 1");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("syntax error"), std::string::npos);
  EXPECT_FALSE(db.prepare("SELECT 1; SELECT 2").ok());

  insert("a", 1);
  auto statement = db.prepare("INSERT INTO t (k, v) VALUES ('a', 2)");
  ASSERT_TRUE(statement.ok());
  auto duplicate = statement->run();
  ASSERT_FALSE(duplicate.ok());
  EXPECT_NE(duplicate.error().message.find("UNIQUE constraint failed"), std::string::npos);
}

TEST_F(ConnectionTest, TransactionsCommitOrRollBack) {
  {
    auto transaction = Transaction::begin(db);
    ASSERT_TRUE(transaction.ok());
    insert("kept", 1);
    ASSERT_TRUE(transaction->commit().ok());
  }
  {
    auto transaction = Transaction::begin(db);
    ASSERT_TRUE(transaction.ok());
    insert("undone", 2);
    transaction->rollback();
  }
  {
    auto transaction = Transaction::begin(db);
    ASSERT_TRUE(transaction.ok());
    insert("dropped", 3);
  }  // dropped without commit
  EXPECT_EQ(count(), 1);
  // The connection is back in autocommit mode: a new transaction begins.
  EXPECT_TRUE(Transaction::begin(db).ok());
}

TEST_F(ConnectionTest, BatchesRunEveryStatementAndStopAtTheFirstFailure) {
  // The SQL comment between the two statements is skipped and both inserts run.
  EXPECT_TRUE(db.execute_batch("INSERT INTO t VALUES ('x', 1); -- note\nINSERT INTO t VALUES ('y', 2);").ok());
  EXPECT_EQ(count(), 2);
  // 'x' already exists, so the second insert fails; the first insert's row stays and 'w' is never
  // reached, leaving 3 rows.
  auto failed = db.execute_batch("INSERT INTO t VALUES ('z', 3); INSERT INTO t VALUES ('x', 4); INSERT INTO t VALUES ('w', 5);");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(count(), 3);  // the first ran, the third never did
}

}  // namespace
}  // namespace tessary::storage
