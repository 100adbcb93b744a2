/*
 * Brings the schema_version ledger in line with a numbered list of schema steps. run_migrations
 * creates the ledger and reads it in version order through read_ledger. It then checks the list's
 * numbering, compares the ledger with the list in check_ledger and calls apply_step for each step
 * past the recorded ones. apply_step holds a write transaction while it rereads and rechecks the
 * ledger, runs the step's batch and inserts its row through record_step, so a step and its ledger
 * row commit or roll back together.
 */
#include "storage/migrations.h"

#include <string>
#include <vector>

#include "common/text.h"
#include "common/time.h"
#include "storage/storage_error.h"

namespace tessary::storage {

namespace {

// Not STRICT, unlike the data tables: the ledger keeps its first form.
constexpr std::string_view kCreateLedger =
    "CREATE TABLE IF NOT EXISTS schema_version ("
    "version INTEGER PRIMARY KEY, "
    "name TEXT NOT NULL, "
    "applied_at INTEGER NOT NULL)";

// Holds only the columns the checks compare; applied_at is written but not read back.
struct LedgerRow {
  std::uint32_t version = 0;
  std::string name;
};

// The first row with a bad version or name fails the whole read, so a damaged ledger is never
// compared against the list.
DbResult<std::vector<LedgerRow>> read_ledger(Connection& connection) {
  TRY_ASSIGN(Statement statement,
             connection.prepare("SELECT version, name FROM schema_version ORDER BY version ASC"));
  std::vector<LedgerRow> rows;
  while (true) {
    TRY_ASSIGN(const bool has_row, statement.step());
    if (!has_row) break;
    TRY_ASSIGN(const std::int64_t version, statement.column_int64(0));
    // Checked before the cast below, which would otherwise wrap a value such as 4294967296 to 0.
    if (version < 0 || version > 0xffffffffLL) {
      return unexpected(DbError{0, "a ledger version is out of range: " + std::to_string(version)});
    }
    TRY_ASSIGN(std::string name, statement.column_text(1));
    if (!is_valid_utf8(name)) return unexpected(DbError{0, "a ledger name is not valid UTF-8"});
    rows.push_back(LedgerRow{static_cast<std::uint32_t>(version), std::move(name)});
  }
  return rows;
}

// The values are bound as parameters, so a step name containing quotes needs no escaping; version
// is the primary key, so recording the same version twice fails in run().
DbResult<void> record_step(Connection& connection, const Migration& step, std::int64_t applied_at) {
  TRY_ASSIGN(Statement insert,
             connection.prepare("INSERT INTO schema_version (version, name, applied_at) "
                                "VALUES (?1, ?2, ?3)"));
  TRY(insert.bind_int64(1, step.version));
  TRY(insert.bind_text(2, step.name));
  TRY(insert.bind_int64(3, applied_at));
  return insert.run();
}

// The ledger against the list (numbered 1, 2, 3 ... as checked before):
// nothing newer than the list, and every recorded step the list's own.
Result<void> check_ledger(const std::vector<LedgerRow>& recorded,
                          std::span<const Migration> steps) {
  // With versions 1 to 5 recorded and a 4-step list, this reports database_version 5 and
  // supported_version 4.
  if (recorded.size() > steps.size()) {
    return with_diagnostic(
        with_diagnostic(storage_error_plain("This data was written by a newer version of Tessary "
                                            "and cannot be opened."),
                        "database_version", std::to_string(recorded.back().version)),
        "supported_version", std::to_string(steps.size()));
  }
  // Rows are compared by position, so a gap in the ledger or a renamed step is caught at the first
  // mismatch; the SQL text is not compared.
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (recorded[i].version != steps[i].version || recorded[i].name != steps[i].name) {
      return with_diagnostic(storage_error_plain("The database schema history does not match "
                                                 "this build and was not changed."),
                             "at_version", std::to_string(recorded[i].version));
    }
  }
  return {};
}

// Applies steps[index] with its ledger row in one write transaction. The
// ledger is read again once the write lock is held: another connection (a
// second core on the same data directory) may have applied the step since
// it was last read, and then there is nothing left to do.
Result<void> apply_step(Connection& connection, std::span<const Migration> steps,
                        std::size_t index, std::int64_t applied_at) {
  const Migration& step = steps[index];
  // The write lock is held before the ledger is reread, so no other connection can record this
  // step between the check and the write.
  TRY_ASSIGN(Transaction transaction, checked(Transaction::begin_write(connection)));
  TRY_ASSIGN(const std::vector<LedgerRow> recorded, checked(read_ledger(connection)));
  TRY(check_ledger(recorded, steps));
  // Another connection already applied this step; dropping the transaction rolls back what was
  // only a read.
  if (recorded.size() > index) return {};
  if (auto batch = connection.execute_batch(step.sql); !batch.ok()) {
    // Any statements of the batch that ran before the failure are undone with the transaction.
    transaction.rollback();
    return migration_failed_error(batch.error(), step.version);
  }
  if (auto recorded_step = record_step(connection, step, applied_at); !recorded_step.ok()) {
    transaction.rollback();
    return operation_failed(recorded_step.error());
  }
  return checked(transaction.commit());
}

}  // namespace

// An empty list returns the last recorded version without checking the ledger against anything.
Result<std::uint32_t> run_migrations(Connection& connection, std::span<const Migration> steps) {
  if (auto created = connection.execute_batch(kCreateLedger); !created.ok()) {
    return storage_error("The migration ledger could not be created.", created.error());
  }
  TRY_ASSIGN(const std::vector<LedgerRow> recorded, checked(read_ledger(connection)));
  // 0 stands for an empty ledger, since versions start at 1.
  const std::uint32_t last_recorded = recorded.empty() ? 0 : recorded.back().version;

  if (steps.empty()) return last_recorded;

  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Versions must run 1, 2, 3 with no gap; a list numbered 1, 3 fails with expected_version 2
    // and found_version 3.
    if (steps[i].version != i + 1) {
      return with_diagnostic(
          with_diagnostic(storage_error_plain("The database schema definition is inconsistent and "
                                              "was not applied."),
                          "expected_version", std::to_string(i + 1)),
          "found_version", std::to_string(steps[i].version));
    }
  }
  // This first check fails before any write lock is taken; apply_step repeats it under the lock.
  TRY(check_ledger(recorded, steps));

  const std::int64_t applied_at = unix_seconds_now();
  // Starts after the recorded steps, which check_ledger showed to be a prefix of the list: with 2
  // recorded and 5 listed, indices 2 to 4, versions 3 to 5, are applied, each sharing the one
  // applied_at.
  for (std::size_t i = recorded.size(); i < steps.size(); ++i) {
    TRY(apply_step(connection, steps, i, applied_at));
  }
  return static_cast<std::uint32_t>(steps.size());
}

}  // namespace tessary::storage
