// Opening and configuring the connections of the stores: database files in
// write-ahead-log mode, or private in-memory databases when the core has no
// data directory.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/error.h"
#include "storage/connection.h"
#include "storage/private_files.h"

namespace tessary::storage {

// The flags every connection is opened with: read-write, create, URI names,
// no SQLite mutexes (0x8046), plus extended result codes and no symbolic
// link anywhere in a database file's path.
int database_open_flags();

// Opens or creates the database file `name` in `dir`, configured with
// write-ahead logging. The file and its companions (the suffixes below) are
// readable and writable by their owner only (0600), and their mode is set
// before SQLite opens them, so a file left read-only is opened for writing.
// None of them may be a symbolic link (StorageFailure "A symbolic link was
// found in the data directory and was not followed."); a connection that
// could only be opened read-only is refused ("The database file could not be
// opened for writing."). Every error names the file in "file":
// `dir.label()` followed by `name`, or the companion that failed.
Result<Connection> open_database_file(const Directory& dir, std::string_view name);

// The same for the file at `path`, its folder opened as `Directory::open`
// does (links above the file are the caller's choice and must be resolvable).
Result<Connection> open_database_file(std::string_view path);

// The files SQLite may keep beside a database, by the suffix of their name.
inline constexpr std::array<std::string_view, 3> kDatabaseCompanions = {"-wal", "-shm",
                                                                        "-journal"};

// Removes the database file `name` in `dir` and its companions, never
// following a link. Best effort, for files this process has just made.
void remove_database_files(const Directory& dir, std::string_view name);

// A new, empty, private in-memory database (":memory:"), configured without
// write-ahead logging.
Result<Connection> open_memory_database();

// The journal a connection keeps: SQLite's default for the database (a
// memory journal for in-memory databases), or the write-ahead log.
enum class JournalMode : std::uint8_t { Default, Wal };

// The settings of every connection, in order: a 5000 ms busy timeout,
// trusted_schema off, foreign keys on, and the journal mode when it is the
// write-ahead log. Stops at the first failure.
Result<void> configure_connection(Connection& connection, JournalMode journal);

// True when `text` is "wal" in any mixture of ASCII case.
bool is_wal_reply(std::string_view text);

}  // namespace tessary::storage
