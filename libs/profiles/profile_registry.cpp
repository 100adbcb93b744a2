/*
 * Keeps the profiles database together with an in-memory map of unlocked profiles. `open` runs the
 * schema migration before a registry exists. `create` is `begin_create` followed by
 * `commit_create`. `begin_create` makes a keyring, seals the display name, the preset policy set
 * and an empty rule list with it, and writes the rows inside a transaction that it hands back
 * uncommitted. `commit_create` commits that transaction and only then puts the profile into
 * `unlocked_`. `list` reads ids, types and times in the clear, and opens a name only for a profile
 * that `find_unlocked` returns.
 */
#include "profiles/profile_registry.h"

#include <array>

#include "common/random.h"
#include "common/text.h"
#include "profile_types/policy_set_json.h"
#include "profile_types/presets.h"
#include "storage/storage_error.h"
#include "storage/timestamp.h"

namespace tessary::profiles {

namespace {

using vault::StoreKind;

// Each sealed settings column is sealed under one of these record names with StoreKind::Settings.
// `list` opens the display name with the same pair.
constexpr std::string_view kDisplayNameRecord = "profile/display-name";
constexpr std::string_view kPoliciesRecord = "profile/policies";
constexpr std::string_view kContainerRulesRecord = "profile/container-rules";

}  // namespace

// Sealed values go into BLOB columns, while ids, types and times stay readable. Container rows are
// declared ON DELETE CASCADE on their profile. The index on (profile_id, position) matches reading
// a profile's containers in order.
const storage::Migration kCreateProfiles = {
    "create_profiles",
    "CREATE TABLE profiles ("
    "id TEXT PRIMARY KEY, "
    "profile_type TEXT NOT NULL, "
    "keyring_sealed BLOB NOT NULL, "
    "display_name_sealed BLOB NOT NULL, "
    "policies_sealed BLOB NOT NULL, "
    "rules_sealed BLOB NOT NULL, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL"
    ") STRICT;\n"
    "CREATE TABLE containers ("
    "profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE, "
    "id TEXT NOT NULL, "
    "label_sealed BLOB NOT NULL, "
    "color TEXT NOT NULL, "
    "icon TEXT NOT NULL, "
    "is_temporary INTEGER NOT NULL, "
    "position INTEGER NOT NULL, "
    "PRIMARY KEY (profile_id, id)"
    ") STRICT;\n"
    "CREATE INDEX containers_by_profile ON containers(profile_id, position);",
    1,
};

// Any word that profile_type_from_name rejects becomes a storage error; the reader's own message
// is dropped.
Result<ProfileType> parse_stored_profile_type(std::string_view text) {
  auto type = profile_type_from_name(text);
  if (!type.ok()) return storage::storage_error_plain("A stored profile type was not recognised.");
  return *type;
}

Result<ProfileRegistry> ProfileRegistry::open(storage::Connection connection,
                                              std::string directory, vault::KdfParams kdf) {
  // Migrations run before the registry is built, so a failed migration yields no registry at all.
  const std::array<storage::Migration, 1> steps = {kCreateProfiles};
  TRY(storage::run_migrations(connection, steps));
  return ProfileRegistry(std::move(connection), std::move(directory), std::move(kdf));
}

Result<vault::NewKeyring> ProfileRegistry::create_keyring(const std::string& profile_id,
                                                          const ProfileSecret& secret) const {
  // Only passphrase secrets use the KDF parameters given to `open`. A raw key goes to
  // create_keyring_with_kek without `kdf_`.
  if (secret.is_passphrase()) {
    return vault::create_keyring_with_passphrase(profile_id, secret.passphrase_text(), kdf_);
  }
  return vault::create_keyring_with_kek(profile_id, secret.key());
}

namespace {

// The INSERTs of one profile and its containers, inside the caller's
// transaction.
storage::DbResult<void> write_profile_rows(storage::Connection& connection, const ProfileRow& row,
                                           const std::vector<Container>& containers) {
  // Parameter ?7 is bound once and fills both created_at and updated_at, so a new row starts with
  // equal times.
  TRY_ASSIGN(storage::Statement profile,
             connection.prepare("INSERT INTO profiles (id, profile_type, keyring_sealed, "
                                "display_name_sealed, policies_sealed, rules_sealed, created_at, "
                                "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)"));
  TRY(profile.bind_text(1, row.id));
  TRY(profile.bind_text(2, profile_type_name(row.profile_type)));
  TRY(profile.bind_blob(3, row.keyring_sealed));
  TRY(profile.bind_blob(4, row.display_name_sealed));
  TRY(profile.bind_blob(5, row.policies_sealed));
  TRY(profile.bind_blob(6, row.rules_sealed));
  TRY(profile.bind_int64(7, row.created_at));
  TRY(profile.run());

  // With OR REPLACE, a container id that repeats in the list replaces the earlier row for this
  // profile, because (profile_id, id) is the key. The later entry's position wins.
  TRY_ASSIGN(storage::Statement container,
             connection.prepare("INSERT OR REPLACE INTO containers (profile_id, id, "
                                "label_sealed, color, icon, is_temporary, position) VALUES "
                                "(?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  // Position is the vector index: containers [a, b, c] are stored with positions 0, 1 and 2.
  for (std::size_t position = 0; position < containers.size(); ++position) {
    const Container& c = containers[position];
    TRY(container.bind_text(1, row.id));
    TRY(container.bind_text(2, c.id));
    TRY(container.bind_blob(3, c.label_sealed));
    TRY(container.bind_text(4, container_color_name(c.color)));
    TRY(container.bind_text(5, container_icon_name(c.icon)));
    TRY(container.bind_int64(6, c.is_temporary ? 1 : 0));
    TRY(container.bind_int64(7, static_cast<std::int64_t>(position)));
    TRY(container.run());
    // Resetting lets the one prepared statement be reused for the next container; all seven
    // parameters are bound again on each pass.
    container.reset();
  }
  return {};
}

}  // namespace

Result<NewProfile> ProfileRegistry::create(std::string_view display_name, ProfileType type,
                                           const ProfileSecret& secret) {
  // If `begin_create` fails, nothing has been committed and no profile has been unlocked.
  TRY_ASSIGN(PendingProfile pending, begin_create(display_name, type, secret));
  return commit_create(std::move(pending));
}

Result<PendingProfile> ProfileRegistry::begin_create(std::string_view display_name,
                                                     ProfileType type,
                                                     const ProfileSecret& secret) {
  // The new master key lives in `created.keyring` and is wiped whenever this
  // function returns without handing it on.
  std::string profile_id = new_random_uuid();
  // The id is made first because the keyring is created for that id.
  TRY_ASSIGN(vault::NewKeyring created, create_keyring(profile_id, secret));
  const vault::UnlockedKeyring& keyring = created.keyring;

  PolicySet policies = default_policy_set(type);
  // The default containers are built with the new keyring, before any row exists.
  TRY_ASSIGN(std::vector<Container> containers, default_containers(keyring));

  ProfileRow row;
  row.id = profile_id;
  row.profile_type = type;
  TRY_ASSIGN(row.display_name_sealed,
             keyring.seal_record(StoreKind::Settings, kDisplayNameRecord, display_name));
  TRY_ASSIGN(row.policies_sealed,
             keyring.seal_record(StoreKind::Settings, kPoliciesRecord, write_policy_set(policies)));
  // An empty JSON list, matching the `container_rules` that NewProfile leaves empty.
  TRY_ASSIGN(row.rules_sealed, keyring.seal_record(StoreKind::Settings, kContainerRulesRecord, "[]"));
  row.created_at = unix_seconds_now();
  // The stored column holds only the envelope as JSON; the unlocked keyring stays in memory in
  // `created`.
  TRY_ASSIGN(row.keyring_sealed, vault::SealedKeyring{created.envelope}.to_json());

  // All sealing happens before the transaction opens, so a sealing failure leaves the database
  // untouched.
  TRY_ASSIGN(storage::Transaction transaction,
             storage::checked(storage::Transaction::begin(connection_)));
  // On failure the guard rolls the rows back.
  TRY(storage::checked(write_profile_rows(connection_, row, containers)));
  // A failure here also returns with the transaction not committed.
  TRY_ASSIGN(const UtcDateTime created_at, storage::timestamp_from_unix(row.created_at));

  const std::optional<std::uint32_t> auto_lock = policies.auto_lock_minutes;
  NewProfile out;
  // The profile is unlocked with the preset's auto-lock minutes and the current time. It is not
  // yet in `unlocked_`.
  out.unlocked = UnlockedProfile::create(profile_id, std::move(created.keyring), auto_lock, utc_now());
  out.profile_id = std::move(profile_id);
  out.profile_type = type;
  out.policies = std::move(policies);
  out.containers = std::move(containers);
  out.created_at = created_at;
  // Moving the transaction into the result keeps the rows uncommitted until `commit_create`.
  return PendingProfile{std::move(out), std::move(transaction)};
}

Result<NewProfile> ProfileRegistry::commit_create(PendingProfile pending) {
  // The commit comes first: if it fails, the profile never enters `unlocked_`.
  TRY(storage::checked(pending.rows.commit()));
  // An existing entry under the same id would be replaced.
  unlocked_.insert_or_assign(pending.profile.profile_id, pending.profile.unlocked);
  return std::move(pending.profile);
}

Result<void> insert_profile_rows(storage::Connection& connection, const ProfileRow& row,
                                 const std::vector<Container>& containers) {
  TRY_ASSIGN(storage::Transaction transaction,
             storage::checked(storage::Transaction::begin(connection)));
  // The rollback is explicit here, and the database error is wrapped as an operation failure.
  if (auto written = write_profile_rows(connection, row, containers); !written.ok()) {
    transaction.rollback();
    return storage::operation_failed(written.error());
  }
  return storage::checked(transaction.commit());
}

// Rows created in the same second are ordered by id.
Result<std::vector<ProfileSummary>> ProfileRegistry::list() {
  TRY_ASSIGN(storage::Statement statement,
             storage::checked(connection_.prepare(
                 "SELECT id, profile_type, display_name_sealed, created_at, updated_at FROM "
                 "profiles ORDER BY created_at ASC, id ASC")));

  struct StoredRow {
    std::string id;
    std::string type;
    std::string name_sealed;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
  };
  // Reads the row that `step` has just reached. It is only valid after `step` returned true.
  const auto read_row = [&]() -> storage::DbResult<StoredRow> {
    StoredRow r;
    TRY_ASSIGN(r.id, statement.column_text(0));
    TRY_ASSIGN(r.type, statement.column_text(1));
    TRY_ASSIGN(r.name_sealed, statement.column_blob(2));
    TRY_ASSIGN(r.created_at, statement.column_int64(3));
    TRY_ASSIGN(r.updated_at, statement.column_int64(4));
    return r;
  };

  std::vector<ProfileSummary> summaries;
  while (true) {
    TRY_ASSIGN(const bool has_row, storage::checked(statement.step()));
    if (!has_row) break;
    TRY_ASSIGN(const StoredRow row, storage::checked(read_row()));

    ProfileSummary summary;
    summary.profile_id = row.id;
    // A profile that is unknown or has no key is left locked with no name. The keyring is checked
    // again through the reader, since it may hold no key by then.
    if (std::shared_ptr<UnlockedProfile> profile = find_unlocked(row.id)) {
      const auto reader = profile->read_keyring();
      if (reader.keyring() != nullptr) {
        TRY_ASSIGN(std::string name, reader.keyring()->open_record(
                                         StoreKind::Settings, kDisplayNameRecord, row.name_sealed));
        // Undecodable text fails the whole listing, not just this row.
        if (!is_valid_utf8(name)) {
          return storage::storage_error_plain("A stored profile name was not valid text.");
        }
        summary.display_name = std::move(name);
        summary.locked = false;
      }
    }
    // The type is parsed for every row, locked or not.
    TRY_ASSIGN(summary.profile_type, parse_stored_profile_type(row.type));
    TRY_ASSIGN(summary.created_at, storage::timestamp_from_unix(row.created_at));
    TRY_ASSIGN(summary.updated_at, storage::timestamp_from_unix(row.updated_at));
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

std::shared_ptr<UnlockedProfile> ProfileRegistry::find_unlocked(std::string_view profile_id) const {
  const auto found = unlocked_.find(profile_id);
  // An entry whose keyring no longer holds a key stays in the map but is reported as absent.
  if (found == unlocked_.end() || !found->second->has_keyring()) return nullptr;
  return found->second;
}

}  // namespace tessary::profiles
