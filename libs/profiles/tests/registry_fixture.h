// A registry on a private in-memory profiles.db whose passphrase keyrings use
// the cheapest key derivation the vault accepts, and helpers to look at the
// rows it wrote.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profiles/profile_registry.h"
#include "storage/open_database.h"
#include "vault/kdf.h"

namespace tessary::profiles::testing {

inline ProfileRegistry open_registry(storage::Connection connection,
                                     std::string directory = "/tmp") {
  auto registry =
      ProfileRegistry::open(std::move(connection), std::move(directory), vault::floor_kdf_params());
  if (!registry.ok()) {
    ADD_FAILURE() << registry.error().message;
    std::abort();
  }
  return std::move(registry).value();
}

inline ProfileRegistry memory_registry() {
  auto connection = storage::open_memory_database();
  if (!connection.ok()) std::abort();
  return open_registry(std::move(connection).value());
}

inline ProfileSecret passphrase(const char* text) { return ProfileSecret::passphrase(text); }

inline ProfileSecret raw_key(std::uint8_t fill) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(fill);
  return ProfileSecret::raw_key(vault::Key32::from_bytes(bytes));
}

// Every value of every row of a table, in a stable order, as SQL literals.
inline std::vector<std::string> dump(storage::Connection& db, const std::string& table) {
  std::vector<std::string> rows;
  auto columns = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  EXPECT_TRUE(columns.ok());
  EXPECT_TRUE(columns->bind_text(1, table).ok());
  std::string select;
  while (*columns->step()) {
    if (!select.empty()) select += " || ',' || ";
    select += "quote(" + *columns->column_text(0) + ")";
  }
  auto statement = db.prepare("SELECT " + select + " FROM " + table + " ORDER BY 1");
  EXPECT_TRUE(statement.ok());
  while (*statement->step()) rows.push_back(*statement->column_text(0));
  return rows;
}

inline void execute(storage::Connection& db, const std::string& sql) {
  auto done = db.execute_batch(sql);
  ASSERT_TRUE(done.ok()) << done.error().message;
}

}  // namespace tessary::profiles::testing
