#include "core/request.h"

#include <array>

#include "common/json_record.h"

namespace tessary::core {

Expected<RpcRequest, json::ParseError> parse_request(std::string_view line) {
  RpcRequest req;
  const std::array<json::Field, 3> fields = {{
      {"id", json::string_into(req.id)},
      {"method", json::string_into(req.method)},
      {"params", [&](json::Parser& p) -> json::ReadResult<void> {
         TRY_ASSIGN(req.params, p.parse_value());
         return {};
       },
       /*optional=*/true},
  }};
  // [id, method] is complete: params may be left out of the array form too.
  TRY(json::read_document(
      line,
      [&](json::Parser& p) {
        return json::read_record(p, "struct RpcRequest", fields, /*min_array_fields=*/2);
      },
      json::Utf8::Checked));
  return req;
}

}  // namespace tessary::core
