// Every RPC method handler. A handler reads its parameters with the helpers of
// params.h, takes the lock its method names, calls one library function and
// builds the result object; no business rule lives here.
#pragma once

#include "common/error.h"
#include "common/json.h"
#include "core/core_state.h"

namespace tessary::core {

using HandlerResult = Result<json::Value>;
using Handler = HandlerResult (*)(CoreState& state, const json::Value& params);

// health.cpp
HandlerResult handle_core_health(CoreState& state, const json::Value& params);

// profiles.cpp
HandlerResult handle_profile_create(CoreState& state, const json::Value& params);
HandlerResult handle_profile_list(CoreState& state, const json::Value& params);
HandlerResult handle_profile_unlock(CoreState& state, const json::Value& params);
HandlerResult handle_profile_lock(CoreState& state, const json::Value& params);

// history.cpp
HandlerResult handle_history_add_visit(CoreState& state, const json::Value& params);
// Runs under the profiles lock and the keyring's read lock. A limit that is missing or unreadable
// becomes 50, and the found entries are wiped once they have been written into the answer.
HandlerResult handle_history_search(CoreState& state, const json::Value& params);
// The bookmark is stamped with the current time before any lock is taken. A title that is not a
// text is stored as empty. Its status is "duplicate" or "added".
HandlerResult handle_bookmark_add(CoreState& state, const json::Value& params);

// policy.cpp
HandlerResult handle_profile_pipeline_policy(CoreState& state, const json::Value& params);
HandlerResult handle_dns_set_open_modes(CoreState& state, const json::Value& params);
HandlerResult handle_dns_effective_mode(CoreState& state, const json::Value& params);
HandlerResult handle_proxy_effective_chromium(CoreState& state, const json::Value& params);

// url.cpp
HandlerResult handle_url_inspect(CoreState& state, const json::Value& params);
HandlerResult handle_url_strip(CoreState& state, const json::Value& params);
HandlerResult handle_url_is_third_party(CoreState& state, const json::Value& params);
HandlerResult handle_vesk_review(CoreState& state, const json::Value& params);

// permissions.cpp
HandlerResult handle_permissions_check(CoreState& state, const json::Value& params);
// The decision may be its name as a text, or an object whose single member is that name holding
// null. The answer is null when one of the grant's times cannot be written.
HandlerResult handle_permissions_record_decision(CoreState& state, const json::Value& params);
// In each row, a time that cannot be written shows as null, so the other fields of that row and
// all other rows stay visible.
HandlerResult handle_permissions_dashboard(CoreState& state, const json::Value& params);

// downloads.cpp
HandlerResult handle_downloads_classify(CoreState& state, const json::Value& params);

// certificates.cpp
HandlerResult handle_certificates_grant_exception(CoreState& state, const json::Value& params);
// The port defaults to 443. An error kind that is not a text becomes empty, which matches no
// exception.
HandlerResult handle_certificates_check_exception(CoreState& state, const json::Value& params);
// A presented hash that cannot be read counts as none, which can only turn a pass into a
// violation.
HandlerResult handle_certificates_evaluate_pins(CoreState& state, const json::Value& params);

// blocking.cpp
HandlerResult handle_blocking_classify(CoreState& state, const json::Value& params);

// update.cpp
HandlerResult handle_update_check(CoreState& state, const json::Value& params);
HandlerResult handle_update_build_request(CoreState& state, const json::Value& params);

}  // namespace tessary::core
