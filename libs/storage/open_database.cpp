#include "storage/open_database.h"

#include <sqlite3.h>

#include <string>

#include "common/ascii.h"
#include "storage/private_files.h"
#include "storage/storage_error.h"

namespace tessary::storage {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// The connection's handle even when the open failed (SQLite hands one back
// for its error text), or its own text when it could not even allocate one.
Result<Connection> open_connection(const char* name, std::string_view failure_message) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name, &raw, database_open_flags(), nullptr);
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    const std::string cause = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return storage_error(failure_message, cause);
  }
  sqlite3_extended_result_codes(raw, 1);
  if (sqlite3_busy_timeout(raw, kBusyTimeoutMs) != SQLITE_OK) {
    return storage_error(failure_message, connection.last_error());
  }
  return connection;
}

// The database file and its write-ahead-log companions, by the names SQLite
// itself uses for them.
Result<void> restrict_database_files(const Connection& connection) {
  const char* main_file = sqlite3_db_filename(connection.get(), "main");
  if (main_file == nullptr || *main_file == '\0') return {};
  const std::string base(main_file);
  for (const std::string& path : {base, base + "-wal", base + "-shm", base + "-journal"}) {
    auto restricted = restrict_file_to_owner(path);
    if (!restricted.ok()) {
      return storage_error("The database file could not be opened.", restricted.error());
    }
  }
  return {};
}

Result<void> set_pragma(Connection& connection, const char* sql, std::string_view message) {
  if (sqlite3_exec(connection.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return storage_error(message, connection.last_error());
  }
  return {};
}

Result<void> enable_wal(Connection& connection) {
  constexpr std::string_view kFailed = "Write-ahead logging could not be enabled.";
  auto statement = connection.prepare("PRAGMA journal_mode = WAL");
  if (!statement.ok()) return storage_error(kFailed, statement.error());
  auto row = statement->step();
  if (!row.ok()) return storage_error(kFailed, row.error());
  if (!*row) return storage_error(kFailed, "the journal mode query returned no row");
  auto reply = statement->column_text(0);
  if (!reply.ok()) return storage_error(kFailed, reply.error());
  if (!is_wal_reply(*reply)) return wal_refused_error("journal_mode=" + *reply);
  return {};
}

}  // namespace

int database_open_flags() {
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
         SQLITE_OPEN_EXRESCODE;
}

bool is_wal_reply(std::string_view text) {
  return ascii_iequals(text, "wal");
}

Result<Connection> open_database_file(std::string_view path) {
  constexpr std::string_view kFailed = "The database file could not be opened.";
  if (path.find('\0') != std::string_view::npos) {
    return storage_error(kFailed, "the path holds a NUL byte");
  }
  const std::string name(path);
  TRY_ASSIGN(Connection connection, open_connection(name.c_str(), kFailed));
  // SQLite creates the file at open, empty, with the umask's bits; narrow it
  // before anything is written. The "-wal" and "-shm" files it creates later
  // take their mode from the database file.
  TRY(restrict_database_files(connection));
  TRY(configure_connection(connection, true));
  TRY(restrict_database_files(connection));
  return connection;
}

Result<Connection> open_memory_database() {
  TRY_ASSIGN(Connection connection,
             open_connection(":memory:", "An in-memory database could not be created."));
  TRY(configure_connection(connection, false));
  return connection;
}

Result<void> configure_connection(Connection& connection, bool wal) {
  if (sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs) != SQLITE_OK) {
    return storage_error("The database busy timeout could not be set.", connection.last_error());
  }
  TRY(set_pragma(connection, "PRAGMA trusted_schema=0", "trusted_schema could not be disabled."));
  TRY(set_pragma(connection, "PRAGMA foreign_keys=1",
                 "Foreign key enforcement could not be enabled."));
  if (wal) TRY(enable_wal(connection));
  return {};
}

}  // namespace tessary::storage
