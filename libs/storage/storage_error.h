// The StorageFailure errors that every store builds from a failing database
// call. The diagnostic "cause" carries the engine's error text and is
// redacted like every diagnostic.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/error.h"
#include "storage/connection.h"

namespace tessary::storage {

// The message most stores use for any failing SQL call.
inline constexpr std::string_view kOperationFailed =
    "The local database could not complete an operation.";

// The StorageFailure of any failing SQL call: kOperationFailed with
// "cause" = the database error's text.
CoreError operation_failed(const DbError& error);

// The value of a database call, or its failure as operation_failed: the one
// step from a database result to the core's result.
template <class T>
Result<T> checked(DbResult<T> result) {
  if (!result.ok()) return operation_failed(result.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(result).value();
  }
}

// StorageFailure `message` with "cause" = the database error's text.
CoreError storage_error(std::string_view message, const DbError& error);
// StorageFailure `message` with "cause" = `cause`.
CoreError storage_error(std::string_view message, std::string_view cause);
// StorageFailure `message` without diagnostics.
CoreError storage_error_plain(std::string_view message);
// A schema step whose batch failed: "cause" and "at_version".
CoreError migration_failed_error(const DbError& error, std::uint32_t version);
// A journal-mode reply other than wal: "cause" = `reply_text`.
CoreError wal_refused_error(std::string_view reply_text);

}  // namespace tessary::storage
