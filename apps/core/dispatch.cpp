/*
 * Maps each method name the core serves to its handler and runs the handler that matches a
 * request. The table is a compile-time array, searched in order by exact name. A name not in it
 * becomes a ProtocolViolation error whose message has any user information removed. served_methods
 * lists the same names in the same order, because they are copied from that table at compile time.
 */
#include "core/dispatch.h"

#include <array>
#include <cstddef>
#include <string>

#include "common/redact.h"

namespace tessary::core {
namespace {

// One table row: the public name of a method and the function that answers it.
struct Method {
  std::string_view name;
  Handler handler;
};

// Every method the core serves. Handlers of profile state reach it only
// through its lock (sessions::lock_open_session, or the guarded state's
// lock()), held around their session lookup and work.
constexpr std::array<Method, 26> kMethods = {{
    {"core.health", handle_core_health},
    {"profile.create", handle_profile_create},
    {"profile.list", handle_profile_list},
    {"profile.unlock", handle_profile_unlock},
    {"profile.lock", handle_profile_lock},
    {"history.addVisit", handle_history_add_visit},
    {"history.search", handle_history_search},
    {"bookmark.add", handle_bookmark_add},
    {"profile.pipelinePolicy", handle_profile_pipeline_policy},
    {"dns.setOpenModes", handle_dns_set_open_modes},
    {"dns.effectiveMode", handle_dns_effective_mode},
    {"proxy.effectiveChromium", handle_proxy_effective_chromium},
    {"blocking.classify", handle_blocking_classify},
    {"permissions.check", handle_permissions_check},
    {"permissions.recordDecision", handle_permissions_record_decision},
    {"permissions.dashboard", handle_permissions_dashboard},
    {"downloads.classify", handle_downloads_classify},
    {"certificates.grantException", handle_certificates_grant_exception},
    {"certificates.checkException", handle_certificates_check_exception},
    {"certificates.evaluatePins", handle_certificates_evaluate_pins},
    {"url.inspect", handle_url_inspect},
    {"url.strip", handle_url_strip},
    {"url.isThirdParty", handle_url_is_third_party},
    {"vesk.review", handle_vesk_review},
    {"update.check", handle_update_check},
    {"update.buildRequest", handle_update_build_request},
}};

// The names alone, taken from the table above.
constexpr std::array<std::string_view, kMethods.size()> kMethodNames = [] {
  // This runs at compile time, so entry i here is always the name of kMethods[i].
  std::array<std::string_view, kMethods.size()> names{};
  for (std::size_t i = 0; i < kMethods.size(); ++i) names[i] = kMethods[i].name;
  return names;
}();

}  // namespace

// This is a linear search over the 26 entries, and the first equal name wins. The handler's result
// or error is returned unchanged.
HandlerResult dispatch(CoreState& state, std::string_view method, const json::Value& params) {
  for (const Method& m : kMethods)
    if (m.name == method) return m.handler(state, params);
  std::string message = "Unknown method: ";
  // The method name comes from the caller, so it is redacted before it is written into the error
  // message.
  message += without_user_info(method);
  return core_error_new(ErrorCode::ProtocolViolation, message);
}

// The span points into a static constexpr array, so it stays valid for the life of the program.
std::span<const std::string_view> served_methods() { return kMethodNames; }

}  // namespace tessary::core
