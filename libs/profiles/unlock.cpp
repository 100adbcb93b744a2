// Unlocking and locking profiles of the registry.
#include "profile_types/policy_set_json.h"
#include "profiles/profile_registry.h"
#include "storage/storage_error.h"

namespace tessary::profiles {

namespace {

using storage::storage_error;

struct StoredProfile {
  std::string profile_type;
  std::string keyring_sealed;
  std::string policies_sealed;
};

// The profile's row, every column checked against the schema's storage
// class; only the type, the keyring and the policy set are used further.
Result<StoredProfile> read_profile_row(storage::Connection& connection,
                                       std::string_view profile_id) {
  bool found = false;
  StoredProfile out;
  const auto read = [&]() -> storage::DbResult<void> {
    TRY_ASSIGN(storage::Statement statement,
               connection.prepare("SELECT profile_type, keyring_sealed, display_name_sealed, "
                                  "policies_sealed, rules_sealed, created_at, updated_at FROM "
                                  "profiles WHERE id = ?1"));
    TRY(statement.bind_text(1, profile_id));
    TRY_ASSIGN(found, statement.step());
    if (!found) return {};
    TRY_ASSIGN(out.profile_type, statement.column_text(0));
    TRY_ASSIGN(out.keyring_sealed, statement.column_blob(1));
    TRY(statement.column_blob(2));
    TRY_ASSIGN(out.policies_sealed, statement.column_blob(3));
    TRY(statement.column_blob(4));
    TRY(statement.column_int64(5));
    TRY(statement.column_int64(6));
    return {};
  };
  TRY(storage::checked(read()));
  if (!found) return storage::storage_error_plain("That profile could not be found.");
  return out;
}

Result<vault::UnlockedKeyring> open_keyring(std::string_view profile_id,
                                            const vault::KeyEnvelope& envelope,
                                            const ProfileSecret& secret) {
  // The kind of secret alone chooses the opener; a secret of the other kind
  // fails like a wrong one.
  if (secret.is_passphrase()) {
    return vault::open_keyring_with_passphrase(profile_id, envelope, secret.passphrase_text());
  }
  return vault::open_keyring_with_kek(profile_id, envelope, secret.key());
}

}  // namespace

Result<std::shared_ptr<UnlockedProfile>> ProfileRegistry::unlock(std::string_view profile_id,
                                                                 const ProfileSecret& secret) {
  TRY_ASSIGN(const StoredProfile stored, read_profile_row(connection_, profile_id));
  TRY(parse_stored_profile_type(stored.profile_type));
  TRY_ASSIGN(const vault::SealedKeyring sealed_keyring,
             vault::SealedKeyring::from_json(stored.keyring_sealed));
  // The opened keyring wipes its master key on every path that drops it.
  TRY_ASSIGN(vault::UnlockedKeyring keyring,
             open_keyring(profile_id, sealed_keyring.envelope, secret));
  TRY_ASSIGN(const std::string policies_json,
             keyring.open_record(vault::StoreKind::Settings, "profile/policies",
                                 stored.policies_sealed));
  auto policies = read_policy_set(policies_json);
  if (!policies.ok()) {
    return storage_error("Stored profile settings could not be read.", policies.error().to_string());
  }

  if (std::shared_ptr<UnlockedProfile> existing = find_unlocked(profile_id)) {
    existing->set_auto_lock_minutes(policies->auto_lock_minutes);
    existing->set_unlocked_at(utc_now());
    keyring.wipe();
    return existing;
  }
  std::shared_ptr<UnlockedProfile> unlocked = UnlockedProfile::create(
      std::string(profile_id), std::move(keyring), policies->auto_lock_minutes, utc_now());
  unlocked_.insert_or_assign(std::string(profile_id), unlocked);
  return unlocked;
}

void ProfileRegistry::lock(std::string_view profile_id) {
  const auto found = unlocked_.find(profile_id);
  if (found == unlocked_.end()) return;
  std::shared_ptr<UnlockedProfile> profile = std::move(found->second);
  unlocked_.erase(found);
  // Any other holder (a session still alive) now finds the keyring empty.
  profile->wipe_keyring();
}

}  // namespace tessary::profiles
