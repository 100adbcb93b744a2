// The store of all profiles: profiles.db, with a row per profile and per
// container, and in memory the profiles that are currently unlocked.
// Everything a user typed or chose is sealed with the profile's own keyring
// before it is written; ids, types and times are in the clear so that the
// list of profiles can be shown while every profile is locked.
//
// The registry is used under the profiles mutex only; create, list, unlock
// and lock never overlap.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/time.h"
#include "profiles/container.h"
#include "common/keyed_hash.h"
#include "profile_types/policy_set.h"
#include "profiles/profile_secret.h"
#include "profile_types/profile_type.h"
#include "profiles/unlocked_profile.h"
#include "storage/connection.h"
#include "storage/migrations.h"
#include "vault/kdf.h"

namespace tessary::profiles {

// The schema step of profiles.db.
extern const storage::Migration kCreateProfiles;

struct ProfileSummary {
  std::string profile_id;
  std::optional<std::string> display_name;  // only while unlocked
  UtcDateTime created_at;
  UtcDateTime updated_at;
  bool locked = true;
  ProfileType profile_type = ProfileType::Standard;
};

struct NewProfile {
  std::string profile_id;
  ProfileType profile_type = ProfileType::Standard;
  PolicySet policies;
  std::vector<Container> containers;
  std::vector<std::string> container_rules;  // always empty
  UtcDateTime created_at;
  std::shared_ptr<UnlockedProfile> unlocked;
};

// A new profile whose rows are written in a transaction that is still open:
// nobody sees it yet, and it is not in the map of unlocked profiles. Dropping
// it rolls the rows back and wipes its master key, so a caller can prepare
// what the profile needs (its session) and keep the profile only when that
// worked.
struct PendingProfile {
  NewProfile profile;
  storage::Transaction rows;
};

// One profiles row as it is written.
struct ProfileRow {
  std::string id;
  ProfileType profile_type = ProfileType::Standard;
  std::string keyring_sealed;
  std::string display_name_sealed;
  std::string policies_sealed;
  std::string rules_sealed;
  std::int64_t created_at = 0;  // also updated_at
};

class ProfileRegistry {
 public:
  // Brings profiles.db to this build's schema. `kdf` is what new passphrase
  // keyrings are derived with (the vault's defaults unless a test asks for
  // cheaper ones).
  static Result<ProfileRegistry> open(storage::Connection connection, std::string directory,
                                      vault::KdfParams kdf = vault::KdfParams{});

  ProfileRegistry(ProfileRegistry&&) noexcept = default;
  ProfileRegistry& operator=(ProfileRegistry&&) noexcept = default;

  // Creates a profile with a new keyring, the type's preset policy set and
  // the default containers, writes its rows in one transaction and unlocks
  // it. The secret is only read.
  Result<NewProfile> create(std::string_view display_name, ProfileType type,
                            const ProfileSecret& secret);

  // `create` in two steps: the rows are written but not committed, and the
  // profile is unlocked only by `commit_create`. Nothing else may use the
  // registry in between.
  Result<PendingProfile> begin_create(std::string_view display_name, ProfileType type,
                                      const ProfileSecret& secret);
  Result<NewProfile> commit_create(PendingProfile pending);

  // Every profile, by creation time and then id; names only for unlocked
  // ones. The first faulty row fails the whole listing.
  Result<std::vector<ProfileSummary>> list();

  // The unlocked profile whose keyring still holds a key, if any.
  std::shared_ptr<UnlockedProfile> find_unlocked(std::string_view profile_id) const;

  // Opens the profile's keyring with the secret and checks its stored
  // settings. A profile that is already unlocked keeps its keyring and gets
  // its auto-lock minutes and unlock time refreshed. A failure changes
  // nothing.
  Result<std::shared_ptr<UnlockedProfile>> unlock(std::string_view profile_id,
                                                  const ProfileSecret& secret);

  // Forgets the unlocked profile and wipes its master key; nothing happens
  // for a profile that is not unlocked.
  void lock(std::string_view profile_id);

  const std::string& directory() const { return directory_; }
  storage::Connection& connection() { return connection_; }

 private:
  ProfileRegistry(storage::Connection connection, std::string directory, vault::KdfParams kdf)
      : connection_(std::move(connection)), directory_(std::move(directory)), kdf_(std::move(kdf)) {}

  Result<vault::NewKeyring> create_keyring(const std::string& profile_id,
                                           const ProfileSecret& secret) const;

  storage::Connection connection_;
  std::string directory_;  // kept, never read
  vault::KdfParams kdf_;
  KeyedStringMap<std::shared_ptr<UnlockedProfile>> unlocked_;
};

// Writes a profile row and its containers (position = list index) in one
// transaction; nothing is written when any statement fails.
Result<void> insert_profile_rows(storage::Connection& connection, const ProfileRow& row,
                                 const std::vector<Container>& containers);

// A stored type word; anything but the six words is StorageFailure "A stored
// profile type was not recognised.".
Result<ProfileType> parse_stored_profile_type(std::string_view text);

}  // namespace tessary::profiles
