// Selecting the handler of a request by its method name.
#pragma once

#include <string_view>

#include "common/json.h"
#include "core/core_state.h"
#include "core/handlers/handlers.h"

namespace tessary::core {

// Calls the handler of `method` (exact, case-sensitive match over the whole
// name); any other name is ProtocolViolation "Unknown method: {method}", the
// name without any user information it may hold.
HandlerResult dispatch(CoreState& state, std::string_view method, const json::Value& params);

}  // namespace tessary::core
