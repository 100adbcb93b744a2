#include "url/inspect.h"

namespace tessary::url {

TextInspection inspect_text(std::string_view text) {
  TextInspection result;
  auto address = parse_address(text);
  if (!address) {
    // Not an address: a search when it has no dot or has a blank.
    result.is_search = text.find('.') == std::string_view::npos ||
                       text.find(' ') != std::string_view::npos;
    return result;
  }
  result.scheme = std::move(address->scheme);
  result.scheme_class = address->scheme_class;
  if (address->display_host) {
    result.display_host = std::move(address->display_host->text);
    result.forced_punycode = address->display_host->forced_punycode;
  }
  return result;
}

}  // namespace tessary::url
