#include "core/request.h"

#include <array>

#include "common/json_record.h"

namespace tessary::core {

Expected<RpcRequest, json::ParseError> parse_request(std::string_view line) {
  RpcRequest req;
  const std::array<json::Field, 3> fields = {{
      {"id", json::string_into(req.id)},
      {"method", json::string_into(req.method)},
      // A key given twice would leave the handler to guess which value was
      // meant (one grants what the other refuses): refused at any depth.
      {"params", [&](json::Parser& p) -> json::ReadResult<void> {
         TRY_ASSIGN(req.params, p.parse_value(json::RepeatedKeys::Refused));
         return {};
       },
       /*optional=*/true},
  }};
  // [id, method] is complete: params may be left out of the array form too.
  auto read = json::read_document(
      line,
      [&](json::Parser& p) {
        return json::read_record(p, "struct RpcRequest", fields, /*min_array_fields=*/2);
      },
      json::Utf8::Checked);
  if (!read.ok()) {
    req.params.wipe();  // parameters read before the fault may hold a passphrase or a raw key
    return unexpected(std::move(read).error());
  }
  return req;
}

}  // namespace tessary::core
