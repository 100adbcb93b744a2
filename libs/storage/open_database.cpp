#include "storage/open_database.h"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/ascii.h"
#include "storage/private_files.h"
#include "storage/storage_error.h"

namespace tessary::storage {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// How long a statement that SQLite answered "busy" without waiting pauses
// before it is tried again.
constexpr std::chrono::milliseconds kBusyRetryPause{2};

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

constexpr std::string_view kOpenFailed = "The database file could not be opened.";

CoreError file_error(const PathFailure& failure, const std::string& label) {
  if (failure.symbolic_link) return symbolic_link_error(label);
  return with_diagnostic(storage_error(kOpenFailed, failure.text), "file", label);
}

// The database file (left or created as `if_missing` says) and the
// companions that exist, each made private without following a link.
Result<void> make_database_files_private(const Directory& dir, std::string_view name,
                                         IfMissing if_missing) {
  if (auto made = make_file_private(dir, name, if_missing); !made.ok()) {
    return file_error(made.error(), dir.label() + std::string(name));
  }
  for (std::string_view suffix : kDatabaseCompanions) {
    const std::string companion = std::string(name) + std::string(suffix);
    if (auto made = make_file_private(dir, companion, IfMissing::Leave); !made.ok()) {
      return file_error(made.error(), dir.label() + companion);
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

// The journal mode the database answers when asked for WAL.
DbResult<std::string> ask_for_wal(Connection& connection) {
  TRY_ASSIGN(Statement statement, connection.prepare("PRAGMA journal_mode = WAL"));
  TRY_ASSIGN(const bool has_row, statement.step());
  if (!has_row) return unexpected(DbError{0, "the journal mode query returned no row"});
  return statement.column_text(0);
}

bool is_busy(const DbError& error) { return (error.code & 0xff) == SQLITE_BUSY; }

// Switching to WAL reads the database header under a shared lock and then
// needs the exclusive one. A connection that would wait for a lock while
// holding one that the other waiter needs is answered "busy" at once, busy
// timeout or not, so that the two cannot wait for each other forever; two
// cores opening a new database at the same moment meet exactly that. The
// one answered "busy" holds nothing afterwards and asks again, for as long
// as the busy timeout would have let it wait.
Result<void> enable_wal(Connection& connection) {
  constexpr std::string_view kFailed = "Write-ahead logging could not be enabled.";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    auto reply = ask_for_wal(connection);
    if (reply.ok()) {
      if (!is_wal_reply(*reply)) return wal_refused_error("journal_mode=" + *reply);
      return {};
    }
    if (!is_busy(reply.error()) || std::chrono::steady_clock::now() >= deadline) {
      return storage_error(kFailed, reply.error());
    }
    std::this_thread::sleep_for(kBusyRetryPause);
  }
}

// The body of open_database_file; its caller names the file in the errors
// that do not name one already (a companion's names the companion).
Result<Connection> open_private_database(const Directory& dir, std::string_view name) {
  // The file is created here, empty and private, and a file left with
  // another mode is narrowed, both before SQLite opens it: SQLite quietly
  // falls back to read-only on a file it may not write.
  TRY(make_database_files_private(dir, name, IfMissing::Create));
  const std::string path = dir.path_of(name);
  TRY_ASSIGN(Connection connection, open_connection(path.c_str(), kOpenFailed));
  if (sqlite3_db_readonly(connection.get(), "main") == 1) {
    return storage_error_plain("The database file could not be opened for writing.");
  }
  TRY(configure_connection(connection, JournalMode::Wal));
  // The "-wal" and "-shm" files made by the journal mode take the database
  // file's mode; this holds them to it.
  TRY(make_database_files_private(dir, name, IfMissing::Leave));
  return connection;
}

}  // namespace

int database_open_flags() {
  return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
         SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW;
}

bool is_wal_reply(std::string_view text) {
  return ascii_iequals(text, "wal");
}

Result<Connection> open_database_file(const Directory& dir, std::string_view name) {
  Result<Connection> connection = open_private_database(dir, name);
  if (!connection.ok()) {
    return with_diagnostic_unless_set(std::move(connection).error(), "file", dir.label() + std::string(name));
  }
  return connection;
}

Result<Connection> open_database_file(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return storage_error(kOpenFailed, "the path holds a NUL byte");
  }
  const std::size_t slash = path.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash == 0 ? 1 : slash);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dir = Directory::open(folder);
  if (!dir.ok()) return storage_error(kOpenFailed, dir.error().text);
  return open_database_file(*dir, name);
}

void remove_database_files(const Directory& dir, std::string_view name) {
  dir.remove_file(name);
  for (std::string_view suffix : kDatabaseCompanions) {
    dir.remove_file(std::string(name) + std::string(suffix));
  }
}

Result<Connection> open_memory_database() {
  TRY_ASSIGN(Connection connection,
             open_connection(":memory:", "An in-memory database could not be created."));
  TRY(configure_connection(connection, JournalMode::Default));
  return connection;
}

Result<void> configure_connection(Connection& connection, JournalMode journal) {
  if (sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs) != SQLITE_OK) {
    return storage_error("The database busy timeout could not be set.", connection.last_error());
  }
  TRY(set_pragma(connection, "PRAGMA trusted_schema=0", "trusted_schema could not be disabled."));
  TRY(set_pragma(connection, "PRAGMA foreign_keys=1",
                 "Foreign key enforcement could not be enabled."));
  if (journal == JournalMode::Wal) TRY(enable_wal(connection));
  return {};
}

}  // namespace tessary::storage
