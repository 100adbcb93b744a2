// UTC date-times: reading the real-time clock, the proleptic Gregorian
// calendar fields of a moment, and the RFC 3339 text the core writes.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace tessary {

// A moment in UTC: whole seconds since 1970-01-01T00:00:00Z plus the
// nanoseconds into that second (0 to 999,999,999).
struct UtcDateTime {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;

  friend auto operator<=>(const UtcDateTime&, const UtcDateTime&) = default;
};

// The calendar fields of a moment (proleptic Gregorian, UTC).
struct CivilDateTime {
  std::int64_t year = 1970;
  unsigned month = 1;  // 1-12
  unsigned day = 1;    // 1-31
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
};

// The real-time clock, in UTC.
UtcDateTime utc_now();
// The real-time clock in whole seconds since the Unix epoch (rounded toward
// negative infinity).
std::int64_t unix_seconds_now();

CivilDateTime to_civil(std::int64_t unix_seconds);

// YYYY-MM-DDTHH:MM:SS, then "." and the nanoseconds as nine digits with
// trailing zeros removed when they are not zero, then "Z". Years before 0
// carry a leading "-" (-9999-01-01T00:00:00Z).
std::string format_rfc3339(const UtcDateTime& moment);

}  // namespace tessary
