// Domain names between their Unicode and ASCII forms, through the common
// UTS #46 conversion; plain ASCII names skip it.

#include "url/idna.h"

#include "common/idna.h"
#include "url/ascii.h"

namespace tessary::url {
namespace {

// ASCII text none of whose labels begins with "xn--" (any case): the
// standard's domain to ASCII is then ASCII lower-casing.
bool needs_idna(std::string_view domain) {
  std::size_t label_start = 0;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    char c = domain[i];
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (c == '.') {
      label_start = i + 1;
    } else if (i == label_start + 3 && c == '-' && domain[i - 1] == '-' &&
               ascii::lower(domain[i - 2]) == 'n' && ascii::lower(domain[i - 3]) == 'x') {
      return true;
    }
  }
  return false;
}

}  // namespace

Expected<std::string, ParseError> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (!needs_idna(domain)) {
    result.assign(domain);
    for (char& c : result) c = ascii::lower(c);
  } else {
    auto converted = uts46_to_ascii(domain);
    if (!converted || converted->had_errors) return unexpected(ParseError::IdnaError);
    result = std::move(converted->text);
  }
  if (result.empty()) return unexpected(ParseError::EmptyHost);
  return result;
}

DomainToUnicode domain_to_unicode(std::string_view domain) {
  auto converted = uts46_to_unicode(domain);
  if (!converted) return {std::string(domain), true};
  return {std::move(converted->text), converted->had_errors};
}

}  // namespace tessary::url
