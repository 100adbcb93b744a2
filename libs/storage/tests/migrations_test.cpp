/*
 * Exercises run_migrations on in-memory and file databases. kItems is one step numbered 1; ledger,
 * has_table and schema_dump read back the schema_version ledger and sqlite_schema, so the state
 * after a second run can be compared with the first. Cases cover a first run and a rerun, a
 * reopened file, foreign, newer, misnumbered and unreadable ledgers, failing steps, and two
 * threads migrating one new file at once.
 */
#include "storage/migrations.h"

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/time.h"
#include "storage/open_database.h"
#include "test_support/temp_dir.h"

namespace tessary::storage {
namespace {

// One step numbered 1 whose batch makes a table and its index, so both objects must appear
// together.
constexpr Migration kItems[] = {
    {"create_items", "CREATE TABLE items (id TEXT PRIMARY KEY, n INTEGER NOT NULL) STRICT; "
                     "CREATE INDEX items_by_n ON items(n);",
     1},
};

// One schema_version row; applied_at is checked against unix_seconds_now taken around the run.
struct LedgerRow {
  std::int64_t version;
  std::string name;
  std::int64_t applied_at;
};

std::vector<LedgerRow> ledger(Connection& db) {
  std::vector<LedgerRow> rows;
  auto statement = db.prepare("SELECT version, name, applied_at FROM schema_version ORDER BY version");
  EXPECT_TRUE(statement.ok());
  while (*statement->step()) {
    rows.push_back({*statement->column_int64(0), *statement->column_text(1),
                    *statement->column_int64(2)});
  }
  return rows;
}

bool has_table(Connection& db, const char* name) {
  auto statement = db.prepare("SELECT 1 FROM sqlite_schema WHERE name = ?1");
  EXPECT_TRUE(statement.ok());
  EXPECT_TRUE(statement->bind_text(1, name).ok());
  return *statement->step();
}

// Records the type and name of every schema object plus each ledger row as version:name, leaving
// out applied_at; equal dumps before and after a run show nothing was added, dropped or renamed.
// The ledger part is skipped while schema_version does not exist, as prepare then fails.
std::string schema_dump(Connection& db) {
  std::string dump;
  auto statement = db.prepare("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  while (*statement->step()) {
    dump += *statement->column_text(0) + " " + *statement->column_text(1) + "\n";
  }
  auto rows = db.prepare("SELECT version, name, applied_at FROM schema_version ORDER BY version");
  while (rows.ok() && *rows->step()) {
    dump += std::to_string(*rows->column_int64(0)) + ":" + *rows->column_text(1) + "\n";
  }
  return dump;
}

// A fresh private database per case, so no case sees another's ledger.
Connection memory() {
  auto db = open_memory_database();
  EXPECT_TRUE(db.ok());
  return std::move(db).value();
}

// Compares both the error code and the exact message text.
void expect_storage_failure(const Result<std::uint32_t>& result, std::string_view message) {
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ErrorCode::StorageFailure);
  EXPECT_EQ(result.error().message, message);
}

// run_migrations reports the highest recorded version: 1 after the first run and 1 again after the
// rerun, which must change neither the schema nor the step's applied_at.
TEST(RunMigrations, AFreshDatabaseGetsTheStepAndItsLedgerRowOnce) {
  Connection db = memory();
  const std::int64_t before = unix_seconds_now();
  auto applied = run_migrations(db, kItems);
  ASSERT_TRUE(applied.ok()) << applied.error().message;
  EXPECT_EQ(*applied, 1U);
  EXPECT_TRUE(has_table(db, "items"));
  EXPECT_TRUE(has_table(db, "items_by_n"));
  auto rows = ledger(db);
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0].version, 1);
  EXPECT_EQ(rows[0].name, "create_items");
  EXPECT_GE(rows[0].applied_at, before);
  EXPECT_LE(rows[0].applied_at, unix_seconds_now());

  const std::string dump = schema_dump(db);
  auto again = run_migrations(db, kItems);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, 1U);
  EXPECT_EQ(schema_dump(db), dump);
  EXPECT_EQ(ledger(db)[0].applied_at, rows[0].applied_at);
}

// The ledger lives in the file: reopening finds version 1 applied, nothing is rerun, and the row
// inserted by the first connection survives.
TEST(RunMigrations, AFileIsMigratedOnceAndFoundCurrentWhenReopened) {
  testing::TempDir temp;
  {
    auto db = open_database_file(temp.file("items.db"));
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(run_migrations(*db, kItems).ok());
    ASSERT_TRUE(db->execute_batch("INSERT INTO items VALUES ('a', 1)").ok());
  }
  auto db = open_database_file(temp.file("items.db"));
  ASSERT_TRUE(db.ok());
  const std::string dump = schema_dump(*db);
  auto applied = run_migrations(*db, kItems);
  ASSERT_TRUE(applied.ok());
  EXPECT_EQ(*applied, 1U);
  EXPECT_EQ(schema_dump(*db), dump);
  EXPECT_EQ(ledger(*db).size(), 1U);
  auto statement = db->prepare("SELECT count(*) FROM items");
  ASSERT_TRUE(*statement->step());
  EXPECT_EQ(*statement->column_int64(0), 1);
}

// With no steps the run still creates the ledger table and reports 0, then 1 once kItems is
// applied.
TEST(RunMigrations, AnEmptyListReportsTheLastRecordedVersion) {
  Connection db = memory();
  EXPECT_EQ(*run_migrations(db, {}), 0U);
  ASSERT_TRUE(run_migrations(db, kItems).ok());
  EXPECT_EQ(*run_migrations(db, {}), 1U);
}

// Version 1 already recorded under another name is a different history: the run fails naming
// "at_version" = "1" and the dump stays the same.
TEST(RunMigrations, AForeignLedgerIsRefusedAndLeftAlone) {
  Connection db = memory();
  ASSERT_TRUE(run_migrations(db, {}).ok());
  ASSERT_TRUE(db.execute_batch("INSERT INTO schema_version VALUES (1, 'create_history', 5)").ok());
  const std::string dump = schema_dump(db);
  auto result = run_migrations(db, kItems);
  expect_storage_failure(result, "The database schema history does not match this build and was not changed.");
  EXPECT_EQ(result.error().diagnostics.at("at_version"), "1");
  EXPECT_EQ(schema_dump(db), dump);
}

// A recorded version 2, past the list's last step 1, is refused and both numbers are reported.
TEST(RunMigrations, ALedgerFromANewerBuildIsRefused) {
  Connection db = memory();
  ASSERT_TRUE(run_migrations(db, kItems).ok());
  ASSERT_TRUE(db.execute_batch("INSERT INTO schema_version VALUES (2, 'later', 5)").ok());
  auto result = run_migrations(db, kItems);
  expect_storage_failure(result, "This data was written by a newer version of Tessary and cannot be opened.");
  EXPECT_EQ(result.error().diagnostics.at("database_version"), "2");
  EXPECT_EQ(result.error().diagnostics.at("supported_version"), "1");
}

// A list whose first step is numbered 2 fails on its own numbering, expected 1, before the foreign
// 'other' row could be matched, and no table is made.
TEST(RunMigrations, AMisnumberedListIsRefusedBeforeTheLedgerIsCompared) {
  Connection db = memory();
  ASSERT_TRUE(run_migrations(db, {}).ok());
  ASSERT_TRUE(db.execute_batch("INSERT INTO schema_version VALUES (1, 'other', 5)").ok());
  const Migration misnumbered[] = {{"create_items", "CREATE TABLE items (id TEXT) STRICT", 2}};
  auto result = run_migrations(db, misnumbered);
  expect_storage_failure(result, "The database schema definition is inconsistent and was not applied.");
  EXPECT_EQ(result.error().diagnostics.at("expected_version"), "1");
  EXPECT_EQ(result.error().diagnostics.at("found_version"), "2");
  EXPECT_FALSE(has_table(db, "items"));
}

TEST(RunMigrations, UnreadableLedgerRowsAreStorageFailures) {
  // Each row breaks one reading rule: a negative version, 4294967296 (2^32, one past the uint32
  // range), a blob name, and a text name cast from a raw byte; each must fail with the generic
  // message and a cause.
  const char* rows[] = {
      "INSERT INTO schema_version VALUES (-1, 'create_items', 5)",
      "INSERT INTO schema_version VALUES (4294967296, 'create_items', 5)",
      "INSERT INTO schema_version VALUES (1, x'41', 5)",
      "INSERT INTO schema_version VALUES (1, CAST(x'ff' AS TEXT), 5)",
  };
  for (const char* row : rows) {
    Connection db = memory();
    ASSERT_TRUE(run_migrations(db, {}).ok());
    ASSERT_TRUE(db.execute_batch(row).ok()) << row;
    auto result = run_migrations(db, kItems);
    expect_storage_failure(result, "The local database could not complete an operation.");
    EXPECT_EQ(result.error().diagnostics.count("cause"), 1U) << row;
  }
}

TEST(RunMigrations, AFailingStepLeavesNoneOfItsStatementsAndNoLedgerRow) {
  Connection db = memory();
  // The second statement creates items again and fails, so the whole step, its first CREATE
  // included, is rolled back with no ledger row, and kItems still applies afterwards.
  const Migration half_way[] = {
      {"create_items", "CREATE TABLE items (id TEXT) STRICT; CREATE TABLE items (id TEXT) STRICT;", 1}};
  auto result = run_migrations(db, half_way);
  expect_storage_failure(result, "A database schema change failed and was rolled back.");
  EXPECT_EQ(result.error().diagnostics.at("at_version"), "1");
  EXPECT_EQ(result.error().diagnostics.count("cause"), 1U);
  EXPECT_FALSE(has_table(db, "items"));
  EXPECT_TRUE(ledger(db).empty());
  // The database is usable and takes the right step afterwards.
  EXPECT_TRUE(run_migrations(db, kItems).ok());
}

TEST(RunMigrations, EarlierStepsStayWhenALaterOneFails) {
  Connection db = memory();
  // Step 1 is kept with its ledger row while step 2, failing on a missing table, is rolled back;
  // at_version names 2.
  const Migration steps[] = {
      {"one", "CREATE TABLE one (x INTEGER) STRICT", 1},
      {"two", "CREATE TABLE two (x INTEGER) STRICT; SELECT * FROM nowhere;", 2},
  };
  auto result = run_migrations(db, steps);
  expect_storage_failure(result, "A database schema change failed and was rolled back.");
  EXPECT_EQ(result.error().diagnostics.at("at_version"), "2");
  EXPECT_TRUE(has_table(db, "one"));
  EXPECT_FALSE(has_table(db, "two"));
  EXPECT_EQ(ledger(db).size(), 1U);
}

// Two connections, as two cores on one data directory, open one new
// database file at the same moment and bring it to its schema: both wait for
// the other's locks rather than fail, and the step is applied once.
TEST(RunMigrations, TwoConnectionsOpeningOneNewFileAtOnceBothSucceed) {
  // Twenty rounds, each in a new directory, since whether the two opens collide depends on timing.
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    testing::TempDir temp;
    const std::string path = temp.file("shared.db");
    // Each thread counts itself in and spins until both have arrived, so the two opens start as
    // close together as possible.
    std::atomic<int> ready = 0;
    // One slot per thread, written only by that thread and read after join.
    std::optional<CoreError> failures[2];
    auto open_and_migrate = [&](int which) {
      ++ready;
      while (ready.load() < 2) {
      }
      auto db = open_database_file(path);
      if (!db.ok()) {
        failures[which] = db.error();
        return;
      }
      if (auto migrated = run_migrations(*db, kItems); !migrated.ok()) failures[which] = migrated.error();
    };
    std::thread other(open_and_migrate, 1);
    open_and_migrate(0);
    other.join();
    for (const std::optional<CoreError>& failure : failures) {
      // The streamed message, with its failure->, is evaluated only when the expectation fails,
      // that is when a failure is present.
      EXPECT_FALSE(failure.has_value())
          << "round " << round << ": " << failure->message << " ("
          << (failure->diagnostics.count("cause") ? failure->diagnostics.at("cause") : "no cause")
          << ")";
    }
    // A third connection after both threads finish: exactly one ledger row shows the step was
    // applied once.
    auto db = open_database_file(path);
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(ledger(*db).size(), 1U);
  }
}

}  // namespace
}  // namespace tessary::storage
