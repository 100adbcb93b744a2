// Stored times are signed whole seconds since the Unix epoch; a store that
// hands one on as a date-time converts it here. Only times whose year has at
// most four digits are accepted: from -9999-01-01T00:00:00Z to
// 9999-12-31T23:59:59Z, both included, so that every accepted time can be
// written back as a date-time text.
#pragma once

#include <cstdint>

#include "common/error.h"
#include "common/time.h"

namespace tessary::storage {

inline constexpr std::int64_t kEarliestStoredTime = -377705116800;
inline constexpr std::int64_t kLatestStoredTime = 253402300799;

// The moment `seconds` after the epoch, or StorageFailure "A stored timestamp
// was out of range." outside the range above.
Result<UtcDateTime> timestamp_from_unix(std::int64_t seconds);

}  // namespace tessary::storage
