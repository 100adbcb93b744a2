// permissions.check, permissions.recordDecision, permissions.dashboard: the
// site permissions of an unlocked profile, kept in its session's permission
// store.
#include <optional>
#include <string>

#include "common/json_record.h"
#include "common/redact.h"
#include "common/time.h"
#include "core/handlers/handlers.h"
#include "core/params.h"
#include "permissions/permission_kind.h"
#include "permissions/permission_origin.h"
#include "permissions/permission_store.h"
#include "sessions/profile_session.h"

namespace tessary::core {
namespace {

using permissions::DashboardRow;
using permissions::PermissionDecision;
using permissions::PermissionGrant;
using permissions::PermissionKind;
using permissions::PermissionScope;

constexpr std::string_view kDefaultContainer = "default";

// profile_id, then container_id ("default" when absent or null), then the
// origin of `origin`; the first failure is returned. A container id that is
// not a text is refused: read as "default", it would file a decision in
// another container than the one asked for, and check that one's grants.
Result<PermissionScope> parse_permission_scope(const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(const std::optional<std::string_view> container_id,
             checked_str_param(params, "container_id"));
  TRY_ASSIGN(std::string_view address, require_str_param(params, "origin"));
  TRY_ASSIGN(std::string origin, permissions::permission_origin(address));
  return PermissionScope{std::string(profile_id),
                         std::string(container_id.value_or(kDefaultContainer)), std::move(origin)};
}

// `permission`, matched exactly against the kinds' texts. An unknown one is
// repeated in the message without any user information it may hold.
Result<PermissionKind> parse_permission_kind(const json::Value& params) {
  TRY_ASSIGN(std::string_view text, require_str_param(params, "permission"));
  if (auto kind = permissions::permission_kind_from_name(text)) return *kind;
  std::string message = "Unknown permission `";
  message += without_user_info(text);
  message += "`.";
  return core_error_new(ErrorCode::ProtocolViolation, message);
}

// `decision`: a decision's text, or an object whose only member is keyed by
// such a text and holds null.
Result<PermissionDecision> parse_permission_decision(const json::Value& params) {
  if (const json::Value* value = find_param(params, "decision")) {
    auto index = json::read_unit_variant(*value, permissions::kPermissionDecisionNames);
    if (index.ok()) return static_cast<PermissionDecision>(*index);
  }
  return core_error_new(ErrorCode::ProtocolViolation, "Missing or invalid `decision`.");
}

// The RFC 3339 text of a moment, or nullopt when its year does not fit the
// four digits the format allows.
std::optional<std::string> rfc3339_text(UtcDateTime moment) {
  const std::int64_t year = to_civil(moment.seconds).year;
  if (year < 0 || year > 9999) return std::nullopt;
  return format_rfc3339(moment);
}

// The text of an optional moment, or null when it is absent or cannot be
// written.
json::Value optional_time_value(const std::optional<UtcDateTime>& moment) {
  if (!moment) return json::Value();
  std::optional<std::string> text = rfc3339_text(*moment);
  return text ? json::Value(std::move(*text)) : json::Value();
}

// {decision, decided_at, expires_at, last_used_at}, or null when one of the
// times present cannot be written.
json::Value permission_grant_to_json(const PermissionGrant& grant) {
  std::optional<std::string> decided_at = rfc3339_text(grant.decided_at);
  if (!decided_at) return json::Value();
  if (grant.expires_at && !rfc3339_text(*grant.expires_at)) return json::Value();
  if (grant.last_used_at && !rfc3339_text(*grant.last_used_at)) return json::Value();
  json::Object o;
  insert_json_string(o, "decision", permissions::permission_decision_name(grant.decision));
  insert_json_string(o, "decided_at", *decided_at);
  o.set("expires_at", optional_time_value(grant.expires_at));
  o.set("last_used_at", optional_time_value(grant.last_used_at));
  return json::Value(std::move(o));
}

// One dashboard row. A time that cannot be written shows as null, so that
// the rest of the row and the other rows stay visible.
json::Value dashboard_row_to_json(const DashboardRow& row) {
  json::Object o;
  insert_json_string(o, "origin", row.origin);
  insert_json_string(o, "container", row.container_id);
  insert_json_string(o, "permission", permissions::permission_kind_name(row.kind));
  insert_json_string(o, "decision", permissions::permission_decision_name(row.decision));
  o.set("decided_at", optional_time_value(row.decided_at));
  o.set("expires_at", optional_time_value(row.expires_at));
  o.set("last_used_at", optional_time_value(row.last_used_at));
  o.set("expired", json::Value(row.expired));
  insert_json_string(o, "source", permissions::decision_source_name(row.source));
  return json::Value(std::move(o));
}

}  // namespace

HandlerResult handle_permissions_check(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(PermissionScope scope, parse_permission_scope(params));
  TRY_ASSIGN(PermissionKind kind, parse_permission_kind(params));

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, scope.profile_id));
  const permissions::PermissionCheck check =
      session->permissions.check_permission(scope, kind, utc_now());
  json::Object result;
  result.set("granted", json::Value(check.granted));
  result.set("needs_prompt", json::Value(check.needs_prompt));
  insert_json_string(result, "source", permissions::decision_source_name(check.source));
  return json::Value(std::move(result));
}

HandlerResult handle_permissions_record_decision(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(PermissionScope scope, parse_permission_scope(params));
  TRY_ASSIGN(PermissionKind kind, parse_permission_kind(params));
  TRY_ASSIGN(PermissionDecision decision, parse_permission_decision(params));

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, scope.profile_id));
  TRY_ASSIGN(PermissionGrant grant, session->permissions.record_permission_decision(
                                        scope, kind, decision, utc_now(), std::nullopt));
  return permission_grant_to_json(grant);
}

HandlerResult handle_permissions_dashboard(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, profile_id));
  const std::vector<DashboardRow> rows =
      session->permissions.list_permission_grants(profile_id, utc_now());
  json::Array items;
  items.reserve(rows.size());
  for (const DashboardRow& row : rows) items.push_back(dashboard_row_to_json(row));
  json::Object result;
  result.set("rows", json::Value(std::move(items)));
  return json::Value(std::move(result));
}

}  // namespace tessary::core
