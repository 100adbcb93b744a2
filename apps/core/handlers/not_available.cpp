/*
 * Answers methods that are not served yet with an Internal error. The profile-scoped variant first
 * requires a profile_id and looks up its open session, and a failure there is returned instead.
 */
#include <mutex>

#include "core/handlers/handlers.h"
#include "core/params.h"

namespace tessary::core {
namespace {

CoreError not_available() {
  return core_error_new(ErrorCode::Internal, "This method is not available yet.");
}

}  // namespace

HandlerResult handle_not_available(CoreState& /*state*/, const json::Value& /*params*/) {
  return not_available();
}

HandlerResult handle_profile_scoped_not_available(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  // The lock is held only for the session lookup, so the lookup's error, if any, comes before the
  // generic one.
  std::lock_guard lock(state.profiles_mutex);
  TRY(state.profiles().find_open_session(profile_id));
  return not_available();
}

}  // namespace tessary::core
