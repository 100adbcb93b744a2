// The schema_version ledger: every database records the schema steps applied
// to it, and is brought to the steps this build knows when it is opened.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/error.h"
#include "storage/connection.h"

namespace tessary::storage {

// One schema step. In a list, the entry at index i carries version i + 1.
struct Migration {
  std::string_view name;
  std::string_view sql;  // a batch, run statement by statement
  std::uint32_t version = 0;
};

// Creates the ledger if needed, checks the recorded steps against `steps`
// and applies the missing ones, each in a write transaction of its own with
// its ledger row. Each such transaction reads the ledger again first, so
// that connections of several processes migrating one database at once
// apply every step once: the others find it applied and go on. Returns the
// number of steps in the list (the last recorded version for an empty
// list). A database written by a newer build, a ledger that disagrees with
// the list, or a list that is not numbered 1, 2, 3 ... fails without writing
// anything.
Result<std::uint32_t> run_migrations(Connection& connection, std::span<const Migration> steps);

}  // namespace tessary::storage
