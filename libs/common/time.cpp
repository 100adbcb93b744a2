/*
 * Reads the real-time clock and turns a moment into UTC calendar fields and RFC 3339 text.
 * to_civil splits a second count into whole days and the seconds into that day. civil_from_days
 * turns the days into year, month and day, and the seconds into the day give hour, minute and
 * second. format_rfc3339 writes those fields zero-padded with append_padded, then adds the trimmed
 * nanoseconds.
 */
#include "common/time.h"

#include <ctime>

namespace tessary {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), valid over the
// whole range of the 64-bit day counts the core produces.
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // The shift makes day 0 a 1 March, so months count from March (mp 0 gives month 3) and a leap
  // day falls last in its year.
  days += 719468;
  // Division that rounds down over eras of 146097 days: days -1 gives era -1, not the 0 that plain
  // division would give.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);            // [0, 146096]
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);           // [0, 365]
  // Day of year to month from March: doy 0 gives mp 0 (1 March), and doy 306 gives 1532 / 153 =
  // 10, which is month 1, so the year below is raised by one.
  const unsigned mp = (5 * doy + 2) / 153;                                // [0, 11]
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

void append_padded(std::string& out, std::uint64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

UtcDateTime utc_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return UtcDateTime{static_cast<std::int64_t>(now.tv_sec),
                     static_cast<std::uint32_t>(now.tv_nsec)};
}

std::int64_t unix_seconds_now() { return utc_now().seconds; }

CivilDateTime to_civil(std::int64_t unix_seconds) {
  // Division rounds toward zero, so a negative remainder moves back one day: -1 gives days -1 and
  // rest 86399, which is 1969-12-31T23:59:59.
  std::int64_t days = unix_seconds / 86400;
  std::int64_t rest = unix_seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    days -= 1;
  }
  CivilDateTime civil;
  civil_from_days(days, civil.year, civil.month, civil.day);
  civil.hour = static_cast<unsigned>(rest / 3600);
  civil.minute = static_cast<unsigned>(rest / 60 % 60);
  civil.second = static_cast<unsigned>(rest % 60);
  return civil;
}

std::string format_rfc3339(const UtcDateTime& moment) {
  const CivilDateTime c = to_civil(moment.seconds);
  std::string out;
  if (c.year < 0) out += '-';
  append_padded(out, static_cast<std::uint64_t>(c.year < 0 ? -c.year : c.year), 4);
  out += '-';
  append_padded(out, c.month, 2);
  out += '-';
  append_padded(out, c.day, 2);
  out += 'T';
  append_padded(out, c.hour, 2);
  out += ':';
  append_padded(out, c.minute, 2);
  out += ':';
  append_padded(out, c.second, 2);
  // A whole second gets no fraction; 500000000 ns pads to "500000000" and trims to ".5", and 1 ns
  // stays ".000000001".
  if (moment.nanoseconds != 0) {
    std::string fraction;
    append_padded(fraction, moment.nanoseconds, 9);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    out += '.';
    out += fraction;
  }
  out += 'Z';
  return out;
}

}  // namespace tessary
