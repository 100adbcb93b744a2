// One filter list as list management keeps it: where it comes from, its
// text with its digest, and how many rules it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::blocking {

enum class FilterListKind : std::uint8_t { Bundled = 0, Subscription = 1, LocalFile = 2 };

// "bundled", "subscription", "local file".
std::string_view filter_list_kind_text(FilterListKind kind);

struct FilterList {
  FilterListKind kind = FilterListKind::Bundled;
  std::string id;            // e.g. "tessary-trackers"
  std::string qualified_id;  // kind text, ":" and id, e.g. "bundled:tessary-trackers"
  std::string title;
  std::string text;          // the whole list
  std::string sha256_hex;    // of `text`, lower-case hexadecimal
  std::optional<std::string> origin;
  std::uint64_t rule_count = 0;  // rules accepted from `text`
  bool enabled = true;           // only enabled lists are compiled
};

// SHA-256 of the text's bytes as 64 lower-case hexadecimal characters.
std::string list_text_sha256_hex(std::string_view text);

}  // namespace tessary::blocking
