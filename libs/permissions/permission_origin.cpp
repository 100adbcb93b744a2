#include "permissions/permission_origin.h"

#include "url/address.h"

namespace tessary::permissions {
namespace {

CoreError origin_error() {
  return core_error_new(ErrorCode::InvalidUrl, "Permissions can only belong to a website address.");
}

}  // namespace

Result<std::string> permission_origin(std::string_view address) {
  TRY_ASSIGN(const url::ParsedAddress parsed, url::parse_address(address));
  if (parsed.scheme_class != url::SchemeClass::Web) {
    return with_diagnostic(origin_error(), "scheme", parsed.scheme);
  }
  // Each of these three tests fails with the plain error, without the scheme diagnostic.
  if (!parsed.host || parsed.host->empty() || !parsed.port) return origin_error();
  return parsed.scheme + "://" + *parsed.host + ":" + std::to_string(*parsed.port);
}

}  // namespace tessary::permissions
