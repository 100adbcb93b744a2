/*
 * Tells the six special schemes apart by exact lower-case text and gives each its default port,
 * which default_port turns into an optional answer. A capitalised or unknown scheme gets the
 * default-constructed kind.
 */
#include "url/scheme.h"

namespace tessary::url {

// Told apart by length first, so that most schemes cost one comparison.
SchemeKind scheme_kind(std::string_view scheme) {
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
      // file is special but keeps port 0, so default_port answers nullopt for it.
      if (scheme == "file") return {.special = true, .file = true};
      break;
    case 5:
      if (scheme == "https") return {.special = true, .default_port = 443};
      break;
    default:
      break;
  }
  // Any other text, "HTTP" or the empty string included, falls through to the kind that is not
  // special, not file, with port 0.
  return {};
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SchemeKind kind = scheme_kind(scheme);
  // Port 0 marks no default port.
  if (kind.default_port == 0) return std::nullopt;
  return kind.default_port;
}

}  // namespace tessary::url
