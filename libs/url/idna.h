// Domain names between their Unicode and ASCII forms, as addresses need
// them (IDNA UTS #46, nontransitional).
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/idna.h"
#include "url/parse_error.h"

namespace tessary::url {

// "Domain to ASCII" with beStrict false; fails with IdnaError (or EmptyHost
// for an empty result).
Expected<std::string, ParseError> domain_to_ascii(std::string_view domain);

// "Domain to Unicode": the converted text, and whether the conversion
// reported any error.
IdnaOutput domain_to_unicode(std::string_view domain);

}  // namespace tessary::url
