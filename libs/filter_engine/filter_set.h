// The filter-list texts gathered before an engine is built, with how each is
// to be parsed and the header values read from its first lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::filter_engine {

enum class FilterFormat : std::uint8_t {
  Standard = 0,  // "!" comments, header lines, network and cosmetic rules
  Hosts = 1,     // hosts-file lines: an optional address and a host name
};

enum class RuleTypes : std::uint8_t {
  All = 0,
  NetworkOnly = 1,   // cosmetic lines are unsupported
  CosmeticOnly = 2,  // network and hosts lines are unsupported
};

// How one list is parsed; packs into a 32-bit value as byte 0 format,
// byte 1 rule types, byte 2 the permission bits of script-injection rules.
struct ParseOptions {
  FilterFormat format = FilterFormat::Standard;
  RuleTypes rule_types = RuleTypes::All;
  std::uint8_t permissions = 0;

  static constexpr ParseOptions from_bits(std::uint32_t bits) {
    return {static_cast<FilterFormat>(bits & 0xff), static_cast<RuleTypes>((bits >> 8) & 0xff),
            static_cast<std::uint8_t>((bits >> 16) & 0xff)};
  }
  constexpr std::uint32_t bits() const {
    return static_cast<std::uint32_t>(format) | (static_cast<std::uint32_t>(rule_types) << 8) |
           (static_cast<std::uint32_t>(permissions) << 16);
  }

  friend bool operator==(const ParseOptions&, const ParseOptions&) = default;
};

// Standard format, network rules only, no permissions: how every list of
// this system is added.
inline constexpr ParseOptions kNetworkRulesOnly = ParseOptions::from_bits(0x0100);

// The value of a list's "Expires" header.
struct ExpiresInterval {
  enum class Unit : std::uint8_t { Hours, Days };

  Unit unit = Unit::Days;
  std::uint16_t amount = 0;  // hours 1..336, days 1..14

  static constexpr ExpiresInterval hours(std::uint16_t n) { return {Unit::Hours, n}; }
  static constexpr ExpiresInterval days(std::uint8_t n) { return {Unit::Days, n}; }

  friend bool operator==(const ExpiresInterval&, const ExpiresInterval&) = default;
};

// Header values of a list; each absent unless its line was found.
struct FilterListMetadata {
  std::optional<std::string> homepage;
  std::optional<std::string> title;
  std::optional<std::string> redirect;
  std::optional<ExpiresInterval> expires;

  friend bool operator==(const FilterListMetadata&, const FilterListMetadata&) = default;
};

struct FilterSetEntry {
  std::string text;             // the whole list
  FilterListMetadata metadata;  // all absent for the Hosts format
  ParseOptions options;
};

// Lists in the order added; consumed by the engine build. Made with the
// details to keep named, e.g. `FilterSet{.debug = true}`.
struct FilterSet {
  std::vector<FilterSetEntry> lists{};
  bool debug = false;  // keep rule texts in the engine
  // Keep each filter's position (list ordinal, line number) too, in debug
  // mode: 8 bytes a filter that only diagnostics read.
  bool keep_positions = false;

  // Appends the list and returns its header values (all absent for the
  // Hosts format, whose header is not read).
  FilterListMetadata add_filter_list(std::string_view text, ParseOptions options);
};

// Header values from the "!" lines at the top of the first 1,024 bytes.
FilterListMetadata read_list_metadata(std::string_view text);

// "7 days", "12 hours", ...; nothing when the value is not understood.
std::optional<ExpiresInterval> parse_expires(std::string_view value);

}  // namespace tessary::filter_engine
