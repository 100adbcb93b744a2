// profile.create, profile.list, profile.unlock, profile.lock.
#include "common/base64.h"
#include "core/handlers/handlers.h"
#include "core/params.h"
#include "profile_types/profile_type.h"
#include "profiles/profile_secret.h"
#include "sessions/profile_session.h"
#include "vault/key.h"

namespace tessary::core {
namespace {

using profiles::ProfileSecret;

// A passphrase first; else a raw key given as `kek_b64`; else 32 random bytes,
// which nothing can name again. Either secret parameter given as anything but
// a text is refused, whichever would be used: read as absent, it would leave
// a profile that no later request can unlock.
Result<ProfileSecret> parse_profile_secret(const json::Value& params) {
  TRY_ASSIGN(const std::optional<std::string_view> passphrase,
             checked_str_param(params, "passphrase"));
  TRY_ASSIGN(const std::optional<std::string_view> kek_b64, checked_str_param(params, "kek_b64"));
  if (passphrase) return ProfileSecret::passphrase(std::string(*passphrase));
  if (kek_b64) {
    vault::Key32 key;
    auto decoded = decode_base64_lenient(*kek_b64, key.span());
    if (!decoded.ok()) {
      return core_error_new(ErrorCode::ProtocolViolation,
                            decoded.error() == LenientBase64Error::InvalidSymbol
                                ? "`kek_b64` is not valid base64."
                                : "`kek_b64` must decode to 32 bytes.");
    }
    return ProfileSecret::raw_key(std::move(key));
  }
  return ProfileSecret::raw_key(vault::Key32::random());
}

json::Value single(std::string_view key, json::Value value) {
  json::Object o;
  o.set(std::string(key), std::move(value));
  return json::Value(std::move(o));
}

}  // namespace

HandlerResult handle_profile_create(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view display_name, require_str_param(params, "display_name"));
  TRY_ASSIGN(const std::optional<profiles::ProfileType> type,
             checked_param<profiles::ProfileType>(params, "profile_type",
                                                  profiles::parse_profile_type));
  TRY_ASSIGN(ProfileSecret secret, parse_profile_secret(params));

  const sessions::GuardedProfiles::Locked profiles = state.profiles.lock();
  auto pending = profiles->store.begin_create(
      display_name, type.value_or(profiles::ProfileType::Standard), secret);
  secret.wipe();
  if (!pending.ok()) return std::move(pending).error();
  // The profile is kept only once its session is open: a create that fails
  // leaves no row, no unlocked profile and no folder behind.
  const std::string profile_id = pending->profile.profile_id;
  auto session = profiles->open_session(pending->profile.unlocked);
  if (session.ok()) {
    if (auto kept = profiles->store.commit_create(std::move(*pending)); !kept.ok()) {
      session = std::move(kept).error();
    }
  }
  if (!session.ok()) {
    // The session's connections are closed by now; the pending rows roll
    // back when `pending` goes, and its master key is wiped with it.
    CoreError error = std::move(session).error();
    sessions::discard_profile_folder(profiles->data_dir, profile_id);
    return error;
  }
  profiles->insert_session(std::move(*session));
  return single("profile_id", json::Value(profile_id));
}

HandlerResult handle_profile_list(CoreState& state, const json::Value& /*params*/) {
  TRY_ASSIGN(auto summaries, state.profiles.lock()->store.list());
  json::Array items;
  items.reserve(summaries.size());
  for (const auto& s : summaries) {
    json::Object o;
    insert_json_i64(o, "created_at", s.created_at.seconds);
    o.set("display_name", s.display_name ? json::Value(*s.display_name) : json::Value());
    insert_json_string(o, "id", s.profile_id);
    o.set("locked", json::Value(s.locked));
    insert_json_string(o, "profile_type", profiles::profile_type_name(s.profile_type));
    items.emplace_back(std::move(o));
  }
  return single("profiles", json::Value(std::move(items)));
}

HandlerResult handle_profile_unlock(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(ProfileSecret secret, parse_profile_secret(params));

  const sessions::GuardedProfiles::Locked profiles = state.profiles.lock();
  auto unlocked = profiles->store.unlock(profile_id, secret);
  secret.wipe();
  if (!unlocked.ok()) return std::move(unlocked).error();
  TRY_ASSIGN(sessions::ProfileSession session, profiles->open_session(std::move(*unlocked)));
  profiles->insert_session(std::move(session));
  return single("unlocked", json::Value(true));
}

HandlerResult handle_profile_lock(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  const sessions::GuardedProfiles::Locked profiles = state.profiles.lock();
  profiles->remove_session(profile_id);
  profiles->store.lock(profile_id);
  return single("locked", json::Value(true));
}

}  // namespace tessary::core
