/*
 * Wraps the SQLite C interface in move-only handles that turn engine return codes into DbResult
 * values carrying a DbError. A Connection owns the sqlite3 handle and compiles Statements, which
 * own their sqlite3_stmt and borrow the connection's handle for error text. A Statement is bound,
 * stepped and read through its column readers, then reset or dropped. A Transaction holds a
 * pointer to a Connection from the BEGIN it issues until a COMMIT or ROLLBACK, so the Connection
 * must outlive both its statements and the guard.
 */
#include "storage/connection.h"

#include <sqlite3.h>

#include <utility>

namespace tessary::storage {

namespace {

// Prefers the connection's message, which describes its most recent failure; with no handle it
// falls back to the generic text for the code, and a fixed text stands in if neither gives one.
DbError engine_error(sqlite3* db, int code) {
  const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return DbError{code, text != nullptr ? text : "unknown database error"};
}

// The -1 it returns for oversized text is turned into SQLITE_TOOBIG by bind_text and bind_blob
// before the engine sees it.
int checked_size(std::string_view text) {
  // SQLite takes lengths as int; anything this large is refused by the
  // engine's own limits long before.
  return text.size() > 0x7fffffffU ? -1 : static_cast<int>(text.size());
}

}  // namespace

// ----- Connection -------------------------------------------------------------

Connection::~Connection() { close(); }

// The source is left with a null handle, so its destructor's close() does nothing and the database
// is closed once.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The handle already held is closed before the other's is taken, so it is not lost.
    close();
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

void Connection::close() {
  if (db_ != nullptr) {
    // Statements are finalised by their own handles; close_v2 defers the
    // final release should one still be alive.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void Connection::roll_back_open_transaction() {
  // sqlite3_get_autocommit answers 0 only while a transaction is open; the ROLLBACK's own result
  // is discarded, so this never reports a failure.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

DbError Connection::last_error() const { return engine_error(db_, sqlite3_extended_errcode(db_)); }

// Accepts exactly one statement: the engine compiles the first and sets tail to where it stopped,
// and anything after it other than spaces, tabs, line breaks and semicolons is refused. For
// example, "SELECT 1; ;\n" passes, while "SELECT 1; SELECT 2" fails with code 0, as does a
// trailing SQL comment.
DbResult<Statement> Connection::prepare(std::string_view sql) {
  if (db_ == nullptr) return unexpected(DbError{SQLITE_MISUSE, "the connection is closed"});
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), checked_size(sql), &stmt, &tail);
  if (rc != SQLITE_OK) {
    DbError error = engine_error(db_, rc);
    sqlite3_finalize(stmt);
    return unexpected(std::move(error));
  }
  // Empty text, or text of only white space or comments, compiles to no statement with SQLITE_OK.
  if (stmt == nullptr) return unexpected(DbError{0, "the SQL text holds no statement"});
  // The handle takes ownership before the trailing-text check, so a refused statement is still
  // finalised when `statement` goes out of scope.
  Statement statement(db_, stmt);
  // tail points into sql, so the difference is the number of bytes the engine did not read.
  const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
    return unexpected(DbError{0, "the SQL text holds more than one statement"});
  }
  return statement;
}

// Compiles one statement at a time from where the previous one ended and steps each until
// SQLITE_DONE, discarding any rows. Statements that ran before a failure stay applied unless a
// surrounding transaction is rolled back. Empty text runs nothing and succeeds.
DbResult<void> Connection::execute_batch(std::string_view sql) {
  if (db_ == nullptr) return unexpected(DbError{SQLITE_MISUSE, "the connection is closed"});
  const char* cursor = sql.data();
  const char* const end = sql.data() + sql.size();
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_, cursor, static_cast<int>(end - cursor), &raw, &tail);
    if (rc != SQLITE_OK) {
      DbError error = engine_error(db_, rc);
      sqlite3_finalize(raw);
      return unexpected(std::move(error));
    }
    cursor = tail;
    if (raw == nullptr) continue;  // white space or a comment
    // Wrapping raw finalises each statement at the end of its iteration, including on an early
    // error return.
    Statement statement(db_, raw);
    while (true) {
      auto row = statement.step();
      if (!row.ok()) return unexpected(std::move(row).error());
      if (!*row) break;
    }
  }
  return {};
}

// ----- Statement --------------------------------------------------------------

Statement::~Statement() {
  if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

DbError Statement::error() const { return engine_error(db_, sqlite3_extended_errcode(db_)); }

// The code is 0 because the engine did not fail; a column name the engine cannot supply shows as
// "?".
DbError Statement::wrong_class(int column, std::string_view wanted) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return DbError{0, "column `" + std::string(name != nullptr ? name : "?") + "` is not " +
                        std::string(wanted)};
}

DbResult<void> Statement::bind_text(int index, std::string_view text) {
  const int size = checked_size(text);
  if (size < 0) return unexpected(DbError{SQLITE_TOOBIG, "string or blob too big"});
  // SQLITE_TRANSIENT makes the engine copy the bytes, so `text` need not outlive the call.
  if (sqlite3_bind_text(stmt_, index, text.data(), size, SQLITE_TRANSIENT) != SQLITE_OK) {
    return unexpected(error());
  }
  return {};
}

DbResult<void> Statement::bind_blob(int index, std::string_view bytes) {
  const int size = checked_size(bytes);
  if (size < 0) return unexpected(DbError{SQLITE_TOOBIG, "string or blob too big"});
  // A zero-length blob is still a BLOB value, never NULL.
  const int rc = size == 0 ? sqlite3_bind_zeroblob(stmt_, index, 0)
                           : sqlite3_bind_blob(stmt_, index, bytes.data(), size, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return unexpected(error());
  return {};
}

DbResult<void> Statement::bind_int64(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return unexpected(error());
  return {};
}

DbResult<void> Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return unexpected(error());
  return {};
}

// Any code other than ROW or DONE, such as BUSY or a constraint failure, is reported as the
// connection's current error.
DbResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return unexpected(error());
}

DbResult<void> Statement::run() {
  auto row = step();
  if (!row.ok()) return unexpected(std::move(row).error());
  // A row here means the statement was a query, and it is left positioned on that row.
  if (*row) return unexpected(DbError{0, "the statement yielded a row where none was expected"});
  return {};
}

void Statement::reset() { sqlite3_reset(stmt_); }

// Copies through the view reader, so the same class check applies and the string stays valid after
// further steps.
DbResult<std::string> Statement::column_text(int column) const {
  TRY_ASSIGN(const std::string_view text, column_text_view(column));
  return std::string(text);
}

DbResult<std::string> Statement::column_blob(int column) const {
  TRY_ASSIGN(const std::string_view bytes, column_blob_view(column));
  return std::string(bytes);
}

DbResult<std::string_view> Statement::column_text_view(int column) const {
  // The class is checked before sqlite3_column_text, which would otherwise convert an INTEGER or
  // BLOB value to text.
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return unexpected(wrong_class(column, "TEXT"));
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // A null pointer on a TEXT column is either an allocation failure, told apart by the
  // connection's error code, or an empty value, answered as an empty view.
  if (data == nullptr) {
    if (sqlite3_errcode(db_) == SQLITE_NOMEM) return unexpected(error());
    return std::string_view();
  }
  return std::string_view(data, static_cast<std::size_t>(size));
}

DbResult<std::string_view> Statement::column_blob_view(int column) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_BLOB) return unexpected(wrong_class(column, "a BLOB"));
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  if (data == nullptr) {
    // A zero-length blob, such as the zeroblob bind_blob writes for empty bytes, reads back as a
    // null pointer with size 0.
    if (size == 0) return std::string_view();
    return unexpected(error());
  }
  return std::string_view(data, static_cast<std::size_t>(size));
}

DbResult<std::int64_t> Statement::column_int64(int column) const {
  // A REAL value such as 1.0 is refused rather than converted.
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) {
    return unexpected(wrong_class(column, "an INTEGER"));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

// ----- Transaction ------------------------------------------------------------

namespace {

// A failed BEGIN constructs no Transaction, so nothing will later try to roll it back.
DbResult<void> begin_with(Connection& connection, const char* sql) {
  if (!connection.is_open()) return unexpected(DbError{SQLITE_MISUSE, "the connection is closed"});
  if (sqlite3_exec(connection.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return unexpected(connection.last_error());
  }
  return {};
}

}  // namespace

DbResult<Transaction> Transaction::begin(Connection& connection) {
  TRY(begin_with(connection, "BEGIN DEFERRED"));
  return Transaction(connection);
}

DbResult<Transaction> Transaction::begin_write(Connection& connection) {
  TRY(begin_with(connection, "BEGIN IMMEDIATE"));
  return Transaction(connection);
}

Transaction::~Transaction() { rollback(); }

Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

DbResult<void> Transaction::commit() {
  if (connection_ == nullptr) return unexpected(DbError{SQLITE_MISUSE, "no open transaction"});
  if (sqlite3_exec(connection_->get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    DbError error = connection_->last_error();
    // rollback() ends the transaction only if the engine still reports it open.
    rollback();
    return unexpected(std::move(error));
  }
  connection_ = nullptr;
  return {};
}

void Transaction::rollback() {
  if (connection_ == nullptr) return;
  // The pointer is cleared first, so a repeated call, or the destructor after commit or rollback,
  // does nothing.
  Connection* connection = std::exchange(connection_, nullptr);
  // Only roll back what is still open: a failed statement may already have
  // ended the transaction on its own.
  if (sqlite3_get_autocommit(connection->get()) == 0) {
    sqlite3_exec(connection->get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace tessary::storage
