// Opening and configuring the connections of the stores: database files in
// write-ahead-log mode, or private in-memory databases when the core has no
// data directory.
#pragma once

#include <string_view>

#include "common/error.h"
#include "storage/connection.h"

namespace tessary::storage {

// The flags every connection is opened with: read-write, create, URI names,
// no SQLite mutexes (0x8046), plus extended result codes.
int database_open_flags();

// Opens or creates the database file at `path`, configured with write-ahead
// logging. The file and its "-wal" and "-shm" companions are readable and
// writable by their owner only (0600).
Result<Connection> open_database_file(std::string_view path);

// A new, empty, private in-memory database (":memory:"), configured without
// write-ahead logging.
Result<Connection> open_memory_database();

// The settings of every connection, in order: a 5000 ms busy timeout,
// trusted_schema off, foreign keys on, and (only when `wal` is set) the WAL
// journal mode. Stops at the first failure.
Result<void> configure_connection(Connection& connection, bool wal);

// True when `text` is "wal" in any mixture of ASCII case.
bool is_wal_reply(std::string_view text);

}  // namespace tessary::storage
