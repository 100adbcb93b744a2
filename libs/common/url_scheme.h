// The special schemes of addresses and their default ports, as both address
// parsers (the address methods' and the filter engine's) tell them apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary {

// What a parser needs to know of a scheme (lower case, exact).
struct SchemeKind {
  bool special = false;  // http, https, ws, wss, ftp and file
  bool file = false;
  std::uint16_t default_port = 0;  // 0: the scheme has none
};

// Told apart by length first, so that most schemes cost one comparison.
constexpr SchemeKind scheme_kind(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return {.special = true, .default_port = 80};
      break;
    case 3:
      if (scheme == "wss") return {.special = true, .default_port = 443};
      if (scheme == "ftp") return {.special = true, .default_port = 21};
      break;
    case 4:
      if (scheme == "http") return {.special = true, .default_port = 80};
      if (scheme == "file") return {.special = true, .file = true};
      break;
    case 5:
      if (scheme == "https") return {.special = true, .default_port = 443};
      break;
    default:
      break;
  }
  return {};
}

// The default port of a special scheme (http and ws 80, https and wss 443,
// ftp 21); nullopt for every other scheme, file included.
constexpr std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SchemeKind kind = scheme_kind(scheme);
  if (kind.default_port == 0) return std::nullopt;
  return kind.default_port;
}

}  // namespace tessary
