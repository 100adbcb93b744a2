// The special schemes of addresses and their default ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::url {

// What the parser needs to know of a scheme (lower case, exact).
struct SchemeKind {
  bool special = false;  // http, https, ws, wss, ftp and file
  bool file = false;
  std::uint16_t default_port = 0;  // 0: the scheme has none
};
SchemeKind scheme_kind(std::string_view scheme);

// True for the six special schemes.
inline bool is_special_scheme(std::string_view scheme) { return scheme_kind(scheme).special; }
// The default port of a special scheme (http and ws 80, https and wss 443,
// ftp 21); nullopt for every other scheme, file included.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tessary::url
