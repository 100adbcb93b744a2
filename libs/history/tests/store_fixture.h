// An in-memory store database with an opened keyring, and a way to make the
// next lookups of a column fail as a database error would.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "storage/open_database.h"
#include "vault/keyring.h"

namespace tessary::history::testing {

inline vault::UnlockedKeyring keyring_for(const std::string& profile_id) {
  return vault::UnlockedKeyring(profile_id, vault::Key32::random());
}

inline storage::Connection memory_database() {
  auto db = storage::open_memory_database();
  if (!db.ok()) std::abort();
  return std::move(db).value();
}

inline std::int64_t count_rows(storage::Connection& db, const std::string& table) {
  auto statement = db.prepare("SELECT count(*) FROM " + table);
  EXPECT_TRUE(statement.ok());
  EXPECT_TRUE(*statement->step());
  return *statement->column_int64(0);
}

// Runs `work(connection)` on two threads at the same moment, each with a
// connection of its own to the database file at `path` brought to its schema
// by `migrate`: two cores on one data directory.
template <class Migrate, class Work>
void on_two_connections_at_once(const std::string& path, Migrate migrate, Work work) {
  std::atomic<int> ready = 0;
  auto run = [&] {
    auto db = storage::open_database_file(path);
    ASSERT_TRUE(db.ok()) << db.error().message;
    ASSERT_TRUE(migrate(*db).ok());
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    work(*db);
  };
  std::thread other(run);
  run();
  other.join();
}

// While alive, statements that read `table`.`column` fail to prepare ("access
// to table.column is prohibited"); statements that only write are not
// affected.
class DenyColumnReads {
 public:
  DenyColumnReads(storage::Connection& db, std::string table, std::string column)
      : db_(db), table_(std::move(table)), column_(std::move(column)) {
    sqlite3_set_authorizer(db_.get(), &DenyColumnReads::authorize, this);
  }
  ~DenyColumnReads() { sqlite3_set_authorizer(db_.get(), nullptr, nullptr); }

 private:
  static int authorize(void* self, int action, const char* table, const char* column,
                       const char*, const char*) {
    const auto* deny = static_cast<DenyColumnReads*>(self);
    if (action == SQLITE_READ && table != nullptr && column != nullptr &&
        deny->table_ == table && deny->column_ == column) {
      return SQLITE_DENY;
    }
    return SQLITE_OK;
  }

  storage::Connection& db_;
  std::string table_;
  std::string column_;
};

}  // namespace tessary::history::testing
