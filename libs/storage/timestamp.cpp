/*
 * Turns stored Unix seconds into a UtcDateTime with zero nanoseconds, refusing with StorageFailure
 * any value outside the inclusive four-digit-year range.
 */
#include "storage/timestamp.h"

#include "storage/storage_error.h"

namespace tessary::storage {

Result<UtcDateTime> timestamp_from_unix(std::int64_t seconds) {
  if (seconds < kEarliestStoredTime || seconds > kLatestStoredTime) {
    return storage_error("A stored timestamp was out of range.", "timestamp was not in range");
  }
  return UtcDateTime{seconds, 0};
}

}  // namespace tessary::storage
