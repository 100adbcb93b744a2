// Turning text that a user typed, clicked or was handed into a parsed
// address with the facts the safety components need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "url/host_display.h"

namespace tessary::url {

enum class SchemeClass : std::uint8_t {
  Web = 0,        // http, https
  LocalFile = 1,  // file
  Data = 2,       // data
  Blob = 3,       // blob
  Internal = 4,   // about, tessary
  Vesk = 5,       // pindara, quorlane, sorvane, lumbrel
  External = 6,   // every other scheme
};

// Exact, case-sensitive comparison; callers pass the lower-case scheme.
SchemeClass classify_scheme(std::string_view scheme);
// "web", "localfile", "data", "blob", "internal", "vesk" or "external".
std::string_view scheme_class_name(SchemeClass scheme_class);

struct ParsedAddress {
  std::string href;
  std::string scheme;
  // Present only for a non-empty host: lower case, trailing dots removed.
  std::optional<std::string> host;
  // Present exactly when `host` is.
  std::optional<HostDisplay> display_host;
  std::optional<std::string> registrable_domain;
  // The written port, else the scheme's default port, else absent.
  std::optional<std::uint16_t> port;
  bool is_private = false;
  bool trustworthy = false;
  SchemeClass scheme_class = SchemeClass::External;
};

// Trims Unicode white space, refuses control characters, parses with the
// address parser (no base) and fills in the host facts. Every failure is
// InvalidUrl: "The address is empty.", "The address contains control
// characters." or "The address could not be understood." with the
// "parse_error" diagnostic.
Result<ParsedAddress> parse_address(std::string_view text);

}  // namespace tessary::url
