// Reading one request line as an RpcRequest.
#pragma once

#include <string>
#include <string_view>

#include "common/expected.h"
#include "common/json.h"

namespace tessary::core {

struct RpcRequest {
  std::string id;
  std::string method;
  json::Value params;  // null when absent
};

// Reads an object {"id","method","params"} (other keys ignored, a repeated
// one refused) or an array [id, method] / [id, method, params]. A key given
// twice in any object inside params is refused too. The error is the
// reader's text, for instance "missing field `id` at line 1 column 2".
// `line` is valid UTF-8: the caller has checked the whole line already.
Expected<RpcRequest, json::ParseError> parse_request(std::string_view line);

}  // namespace tessary::core
