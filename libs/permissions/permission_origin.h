// The origin text that keys every site-permission grant.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"

namespace tessary::permissions {

// "scheme://host:port" of an http or https address, the port always written
// (the scheme's default when the address names none). Addresses of other
// schemes, or without a host, fail with InvalidUrl "Permissions can only
// belong to a website address."; text that does not parse fails with the
// address parser's error.
Result<std::string> permission_origin(std::string_view address);

}  // namespace tessary::permissions
