#include "core/handlers/handlers.h"
#include "core/params.h"

namespace tessary::core {

HandlerResult handle_not_available(CoreState& /*state*/, const json::Value& /*params*/) {
  return core_error_new(ErrorCode::Internal, "This method is not available yet.");
}

HandlerResult handle_profile_scoped_not_available(CoreState& state, const json::Value& params) {
  TRY(require_str_param(params, "profile_id"));
  std::lock_guard lock(state.profiles_mutex);
  return profile_locked_error();
}

}  // namespace tessary::core
