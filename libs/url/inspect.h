// What the address bar needs to know about typed text: an address (with its
// scheme, class and the host to show) or a search.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/address.h"

namespace tessary::url {

struct TextInspection {
  // All absent / false when the text is no address.
  std::optional<std::string> scheme;
  std::optional<SchemeClass> scheme_class;
  std::optional<std::string> display_host;
  bool forced_punycode = false;
  // True when the text is no address and has no "." or has a blank.
  bool is_search = false;
};

TextInspection inspect_text(std::string_view text);

}  // namespace tessary::url
