// Owning handles for SQLite: a connection, a prepared statement and a
// transaction guard. Their operations report the engine's own error text in
// a `DbError`; each store turns that into the StorageFailure of its call site
// (storage_error.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/expected.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessary::storage {

// A failed database call: the engine's extended result code and error text
// (sqlite3_errmsg), or code 0 and a text of our own when the failure is not
// the engine's (a value of another storage class, a missing row, ...).
struct DbError {
  int code = 0;
  std::string message;
};

template <class T>
using DbResult = Expected<T, DbError>;

class Statement;

// One SQLite connection, closed when the handle is dropped. Used from one
// thread only (connections are opened without SQLite's mutexes).
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool is_open() const { return db_ != nullptr; }
  sqlite3* get() const { return db_; }

  // Compiles one statement; trailing text after it is refused.
  DbResult<Statement> prepare(std::string_view sql);
  // Runs every statement of `sql` in turn, stepping each to completion.
  DbResult<void> execute_batch(std::string_view sql);
  // The engine's current error for this connection.
  DbError last_error() const;
  // Rolls back a transaction still open on this connection, if any: what
  // the connection is handed to next starts from committed data only.
  void roll_back_open_transaction();
  // Closes the connection now (also done by the destructor).
  void close();

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement, finalised when the handle is dropped. It must not
// outlive its connection.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in the SQL text (?1, ?2, ...).
  DbResult<void> bind_text(int index, std::string_view text);
  DbResult<void> bind_blob(int index, std::string_view bytes);
  DbResult<void> bind_int64(int index, std::int64_t value);
  DbResult<void> bind_null(int index);

  // Advances the statement: true when a row is ready, false when done.
  DbResult<bool> step();
  // Steps a statement that yields no rows to completion.
  DbResult<void> run();
  // Makes the statement ready to run again; bindings stay until rebound.
  void reset();

  // Column readers for the current row, numbered from 0. Each demands the
  // column's storage class (TEXT, BLOB, INTEGER) and fails on any other;
  // no conversion between classes is made.
  DbResult<std::string> column_text(int column) const;
  DbResult<std::string> column_blob(int column) const;
  DbResult<std::int64_t> column_int64(int column) const;
  // The same checks, answering the column's bytes in place (no copy). The
  // view is valid only until the statement is stepped, reset or dropped.
  DbResult<std::string_view> column_text_view(int column) const;
  DbResult<std::string_view> column_blob_view(int column) const;

 private:
  DbError error() const;
  DbError wrong_class(int column, std::string_view wanted) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

// A transaction. It ends with an explicit commit() or rollback(); a guard
// dropped while still open rolls back.
class Transaction {
 public:
  // "BEGIN DEFERRED": each lock is taken by the first statement that needs
  // it. Another connection may write between this transaction's reads and
  // its own first write, which then fails rather than waits.
  static DbResult<Transaction> begin(Connection& connection);
  // "BEGIN IMMEDIATE": the write lock is taken at once, waiting for another
  // writer under the busy timeout. Nothing another connection writes can
  // come between what the transaction reads and what it writes, so a
  // look-up and the write it decides hold together.
  static DbResult<Transaction> begin_write(Connection& connection);
  ~Transaction();
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // "COMMIT". When it fails the transaction is rolled back and the commit's
  // error returned.
  DbResult<void> commit();
  // "ROLLBACK"; a rollback that itself fails is ignored, the caller's error
  // being what matters.
  void rollback();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_ = nullptr;
};

}  // namespace tessary::storage
