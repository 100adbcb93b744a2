// Selecting the handler of a request by its method name.
#pragma once

#include <span>
#include <string_view>

#include "common/json.h"
#include "core/core_state.h"
#include "core/handlers/handlers.h"

namespace tessary::core {

// Calls the handler of `method` (exact, case-sensitive match over the whole
// name); any other name is ProtocolViolation "Unknown method: {method}", the
// name without any user information it may hold.
HandlerResult dispatch(CoreState& state, std::string_view method, const json::Value& params);

// The names of the methods dispatch serves, in the order of its table.
std::span<const std::string_view> served_methods();

}  // namespace tessary::core
