// The special schemes of addresses and their default ports.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary::url {

// True for the six special schemes: http, https, ws, wss, ftp and file
// (lower case, exact).
bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme (http and ws 80, https and wss 443,
// ftp 21); nullopt for every other scheme, file included.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tessary::url
