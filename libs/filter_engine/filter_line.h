// Classification of one filter-list line into a network rule, a cosmetic
// rule or a line that yields no filter; hosts-file lines as network filters.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "common/expected.h"
#include "filter_engine/cosmetic_filter.h"
#include "filter_engine/filter_set.h"
#include "filter_engine/network_filter.h"

namespace tessary::filter_engine {

struct LineError {
  enum class Kind : std::uint8_t {
    Empty,        // blank after trimming
    Unsupported,  // comment, header, excluded kind or unsupported syntax
    Network,      // the network-rule parser rejected it (see `network`)
    Cosmetic,     // the cosmetic-rule parser rejected it (see `cosmetic`)
  };
  Kind kind = Kind::Empty;
  std::optional<NetworkFilterError> network;
  std::optional<CosmeticFilterError> cosmetic;

  friend bool operator==(const LineError&, const LineError&) = default;
};

using ParsedLine = std::variant<NetworkFilter, CosmeticFilter, LineError>;

ParsedLine parse_filter_line(std::string_view line, bool debug, ParseOptions options);

// A network filter for one hosts-file host: "||host^" with the host's ASCII form.
Expected<NetworkFilter, NetworkFilterError> hosts_line_to_filter(std::string_view host, bool debug);

// The lines of a list text: split at "\n", one "\r" before it removed; the
// piece after the last "\n" is a line only when not empty. Blank lines are
// kept, so the index of a line is its line number.
std::vector<std::string_view> split_list_lines(std::string_view text);

// Removes Unicode White_Space at both ends of list text (any bytes are safe:
// a byte that is not UTF-8 counts as a character that is not white space).
std::string_view trim_list_text(std::string_view text);

// True when the first "#" of the line is followed by another "#" within its
// next four bytes (a cosmetic rule marker such as "##" or "#@#").
bool has_cosmetic_marker(std::string_view line);

}  // namespace tessary::filter_engine
