/*
 * Builds the StorageFailure errors that database failures turn into. Each overload taking a
 * DbError passes its message to the string_view storage_error, the one place that attaches
 * "cause"; migration_failed_error and wal_refused_error wrap that with their own message.
 */
#include "storage/storage_error.h"

#include <string>

namespace tessary::storage {

CoreError operation_failed(const DbError& error) { return storage_error(kOperationFailed, error); }

CoreError storage_error(std::string_view message, const DbError& error) {
  return storage_error(message, error.message);
}

CoreError storage_error(std::string_view message, std::string_view cause) {
  return with_cause(core_error_new(ErrorCode::StorageFailure, message), cause);
}

CoreError storage_error_plain(std::string_view message) {
  return core_error_new(ErrorCode::StorageFailure, message);
}

// Version 3 gives "at_version" = "3", set beside the batch's "cause".
CoreError migration_failed_error(const DbError& error, std::uint32_t version) {
  return with_diagnostic(
      storage_error("A database schema change failed and was rolled back.", error), "at_version",
      std::to_string(version));
}

CoreError wal_refused_error(std::string_view reply_text) {
  return storage_error("The database refused write-ahead logging.", reply_text);
}

}  // namespace tessary::storage
