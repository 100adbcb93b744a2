// Filling the filter set, and the header values of a list: "! Key: value"
// lines at the very top of its text.

#include "filter_engine/filter_set.h"

#include "common/text.h"
#include "filter_engine/filter_line.h"

namespace tessary::filter_engine {
namespace {

// Header lines are looked for only within this many bytes from the start of the text.
constexpr std::size_t kHeaderBytes = 1024;

// Digits only, no sign, at most `max`; nothing on an empty text, another
// character or a value above `max`.
std::optional<unsigned> parse_bounded_decimal(std::string_view text, unsigned max) {
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    // Each digit is checked against `max` right after it is added. With `max` at most 336, `value`
    // stays below 3370, so a long digit string cannot overflow. "0014" gives 14; "15" with max 14
    // fails at its second digit.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

}  // namespace

FilterListMetadata FilterSet::add_filter_list(std::string_view text, ParseOptions options) {
  FilterListMetadata metadata;
  // Hosts lists have no header, so their metadata stays all absent.
  if (options.format != FilterFormat::Hosts) metadata = read_list_metadata(text);
  lists.push_back(FilterSetEntry{std::string(text), metadata, options});
  return metadata;
}

FilterListMetadata read_list_metadata(std::string_view text) {
  FilterListMetadata metadata;
  for (std::string_view line : split_list_lines(utf8_prefix(text, kHeaderBytes))) {
    // The header ends at the first empty line or the first line that is neither "[" nor "!". A
    // blank line or a rule therefore stops the scan even within the byte limit.
    if (line.empty()) break;
    if (line.front() == '[') continue;
    if (line.front() != '!') break;
    const std::string_view body = trim_list_text(line.substr(1));
    // A key needs ": " with the space. "! Title: My list" gives key "Title" and value "My list";
    // "! Title:x" is ignored.
    const std::size_t sep = body.find(": ");
    if (sep == std::string_view::npos) continue;
    const std::string_view key = body.substr(0, sep);
    const std::string_view value = body.substr(sep + 2);
    if (key == "Title") {
      // The first line for each key wins. For Expires, a first value that does not parse leaves
      // the field empty, so a later Expires line may still set it.
      if (!metadata.title) metadata.title = std::string(value);
    } else if (key == "Homepage") {
      if (!metadata.homepage) metadata.homepage = std::string(value);
    } else if (key == "Redirect") {
      if (!metadata.redirect) metadata.redirect = std::string(value);
    } else if (key == "Expires") {
      if (!metadata.expires) metadata.expires = parse_expires(value);
    }
  }
  return metadata;
}

std::optional<ExpiresInterval> parse_expires(std::string_view value) {
  // Only the first word after the amount is the unit. In "4 days (update frequency)" the amount is
  // "4" and the unit is "days".
  const std::size_t blank = value.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view amount = value.substr(0, blank);
  std::string_view unit = value.substr(blank + 1);
  unit = unit.substr(0, unit.find(' '));
  if (amount.starts_with('+')) return std::nullopt;
  if (unit == "day" || unit == "days") {
    // Days range from 1 to 14 and hours from 1 to 336, both meaning at most two weeks. The bound
    // makes the narrowing casts below lossless, and zero is refused.
    const std::optional<unsigned> n = parse_bounded_decimal(amount, 14);
    if (!n || *n == 0) return std::nullopt;
    return ExpiresInterval::days(static_cast<std::uint8_t>(*n));
  }
  if (unit == "hour" || unit == "hours") {
    const std::optional<unsigned> n = parse_bounded_decimal(amount, 336);
    if (!n || *n == 0) return std::nullopt;
    return ExpiresInterval::hours(static_cast<std::uint16_t>(*n));
  }
  return std::nullopt;
}

}  // namespace tessary::filter_engine
