// Domain names between their Unicode and ASCII forms, through the common
// UTS #46 conversion; plain ASCII names skip it.

#include "url/idna.h"

#include "common/ascii.h"
#include "common/idna.h"

namespace tessary::url {

Expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  // For ASCII text without a Punycode label the standard's domain to ASCII
  // is ASCII lower-casing.
  if (is_ascii(domain) && !has_ace_label(domain)) {
    result = ascii_lowered(domain);
  } else {
    auto converted = uts46_to_ascii(domain);
    if (!converted || converted->had_errors) return unexpected(ParseError::IdnaError);
    result = std::move(converted->text);
  }
  if (result.empty()) return unexpected(ParseError::EmptyHost);
  return result;
}

IdnaOutput domain_to_unicode(std::string_view domain) {
  std::optional<IdnaOutput> converted = uts46_to_unicode(domain);
  if (!converted) return {std::string(domain), true};
  return std::move(*converted);
}

}  // namespace tessary::url
