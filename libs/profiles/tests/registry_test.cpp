/*
 * Exercises ProfileRegistry against an in-memory database, or a file database when reopening
 * matters. Creating a profile writes one profile row with sealed columns and six default container
 * rows, and each sealed value opens only under its own record id. A two-step creation stores
 * nothing until it is committed. Listing orders by creation time and then id, shows names only for
 * unlocked profiles, and fails as a whole on any bad row. The tests read rows directly through
 * registry.connection() and corrupt them with raw SQL to reach the failure paths.
 */
#include "profiles/profile_registry.h"

#include <gtest/gtest.h>

#include "profile_types/policy_set_json.h"
#include "profile_types/presets.h"
#include "profiles/tests/registry_fixture.h"
#include "test_support/temp_dir.h"

namespace tessary::profiles {
namespace {

using namespace profiles::testing;
using vault::StoreKind;

// One containers row as container_rows reads it; label_sealed holds the bytes of the blob column,
// not text.
struct ContainerRow {
  std::string id;
  std::string label_sealed;
  std::string color;
  std::string icon;
  std::int64_t is_temporary;
  std::int64_t position;
};

// Rows are sorted by position, so index i of the result is the container at position i, which the
// creation test relies on.
std::vector<ContainerRow> container_rows(storage::Connection& db, const std::string& profile_id) {
  std::vector<ContainerRow> rows;
  auto statement = db.prepare(
      "SELECT id, label_sealed, color, icon, is_temporary, position FROM containers "
      "WHERE profile_id = ?1 ORDER BY position");
  EXPECT_TRUE(statement->bind_text(1, profile_id).ok());
  while (*statement->step()) {
    // The argument order follows the SELECT column order; column 1 is read as a blob because the
    // label is sealed.
    rows.push_back({*statement->column_text(0), *statement->column_blob(1),
                    *statement->column_text(2), *statement->column_text(3),
                    *statement->column_int64(4), *statement->column_int64(5)});
  }
  return rows;
}

TEST(ProfileRegistryCreate, WritesOneSealedRowAndTheSixDefaultContainers) {
  ProfileRegistry registry = memory_registry();
  // Taken before create, in whole seconds, so the stored created_at can be checked as not earlier
  // than it.
  const std::int64_t before = unix_seconds_now();
  auto created = registry.create("Alice at home", ProfileType::Hardened, passphrase("pw"));
  ASSERT_TRUE(created.ok()) << created.error().message;
  const NewProfile& profile = *created;
  // Only the id's length and one fixed character are checked here, not every character of its
  // format.
  EXPECT_EQ(profile.profile_id.size(), 36U);
  EXPECT_EQ(profile.profile_id[14], '4');
  // A new profile starts from the preset policy set for its type and has no container rules.
  EXPECT_EQ(profile.policies, default_policy_set(ProfileType::Hardened));
  EXPECT_TRUE(profile.container_rules.empty());
  // create also unlocks: the registry's map holds the very shared UnlockedProfile that the result
  // carries.
  EXPECT_EQ(registry.find_unlocked(profile.profile_id), profile.unlocked);
  // The value comes from the Hardened preset's policies; the Work preset gives 15 in the next
  // test.
  EXPECT_EQ(profile.unlocked->auto_lock_minutes(), 10U);

  auto row = registry.connection().prepare(
      "SELECT profile_type, keyring_sealed, display_name_sealed, policies_sealed, rules_sealed, "
      "created_at, updated_at FROM profiles WHERE id = ?1");
  ASSERT_TRUE(row->bind_text(1, profile.profile_id).ok());
  ASSERT_TRUE(*row->step());
  EXPECT_EQ(*row->column_text(0), "hardened");
  // On a fresh row created_at equals updated_at, and the NewProfile reports the same second.
  EXPECT_EQ(*row->column_int64(5), *row->column_int64(6));
  EXPECT_GE(*row->column_int64(5), before);
  EXPECT_EQ(profile.created_at.seconds, *row->column_int64(5));

  // The stored keyring reads back and opens with the passphrase.
  auto keyring = vault::SealedKeyring::from_json(*row->column_blob(1));
  ASSERT_TRUE(keyring.ok());
  EXPECT_EQ(keyring->envelope.envelope_type, vault::EnvelopeType::Passphrase);
  // The envelope records the KDF parameters it was made with, here the floor set the fixture
  // passes to open().
  EXPECT_EQ(keyring->envelope.kdf, vault::floor_kdf_params());
  // Opening needs the profile id as well as the passphrase, so a keyring copied to another id
  // would not open with it.
  auto opened = vault::open_keyring_with_passphrase(profile.profile_id, keyring->envelope, "pw");
  ASSERT_TRUE(opened.ok());

  // Each sealed column opens under its own record id only.
  const auto open = [&](std::string_view record, const std::string& sealed) {
    auto plain = opened->open_record(StoreKind::Settings, record, sealed);
    EXPECT_TRUE(plain.ok()) << record;
    return plain.ok() ? *plain : std::string("<failed>");
  };
  EXPECT_EQ(open("profile/display-name", *row->column_blob(2)), "Alice at home");
  EXPECT_EQ(open("profile/policies", *row->column_blob(3)),
            write_policy_set(default_policy_set(ProfileType::Hardened)));
  // An empty rule list is stored as the JSON text "[]".
  EXPECT_EQ(open("profile/container-rules", *row->column_blob(4)), "[]");
  // The display-name blob, tried under the policies record id, must fail: each seal is bound to
  // its record id.
  EXPECT_FALSE(opened->open_record(StoreKind::Settings, "profile/policies", *row->column_blob(2)).ok());

  // The six default containers in position order, with the label each one's sealed label must open
  // to.
  const struct {
    const char* id;
    const char* label;
    const char* color;
    const char* icon;
  } expected[] = {
      {"default", "Default", "blue", "circle"},       {"banking", "Banking", "green", "dollar"},
      {"social", "Social", "purple", "fingerprint"},  {"work", "Work", "orange", "briefcase"},
      {"shopping", "Shopping", "pink", "cart"},       {"research", "Research", "turquoise", "tree"},
  };
  const std::vector<ContainerRow> containers = container_rows(registry.connection(), profile.profile_id);
  ASSERT_EQ(containers.size(), 6U);
  ASSERT_EQ(profile.containers.size(), 6U);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(containers[i].id, expected[i].id);
    EXPECT_EQ(containers[i].position, static_cast<std::int64_t>(i));
    EXPECT_EQ(containers[i].color, expected[i].color);
    EXPECT_EQ(containers[i].icon, expected[i].icon);
    EXPECT_EQ(containers[i].is_temporary, 0);
    // Each container label is sealed under "container/" followed by the container id, for example
    // "container/banking".
    EXPECT_EQ(open("container/" + std::string(expected[i].id), containers[i].label_sealed),
              expected[i].label);
    // The NewProfile carries the same sealed bytes that were written, not a copy sealed again.
    EXPECT_EQ(profile.containers[i].label_sealed, containers[i].label_sealed);
  }
}

// A raw key needs no key derivation, so the envelope is of type os_credential with a null kdf and
// an empty salt.
TEST(ProfileRegistryCreate, ARawKeyMakesAnEnvelopeWithoutKdf) {
  ProfileRegistry registry = memory_registry();
  // An empty display name is accepted.
  auto created = registry.create("", ProfileType::Work, raw_key(7));
  ASSERT_TRUE(created.ok());
  auto row = registry.connection().prepare("SELECT keyring_sealed FROM profiles");
  ASSERT_TRUE(*row->step());
  const std::string text = *row->column_blob(0);
  // The match is a substring of the stored JSON, so it depends on the writer's key order and
  // spacing as well as on the values.
  EXPECT_NE(text.find(R"("envelope_type":"os_credential","version":1,"kdf":null,"salt":"")"),
            std::string::npos)
      << text;
  EXPECT_EQ(created->unlocked->auto_lock_minutes(), 15U);
}

// A creation in two steps: until it is committed the profile is nowhere,
// and dropping it leaves neither a row nor an unlocked profile; its master
// key goes with the last holder.
TEST(ProfileRegistryCreate, APendingProfileIsKeptOnlyWhenCommitted) {
  ProfileRegistry registry = memory_registry();
  // Counts profile rows and container rows together: a committed profile adds 1 + 6 = 7.
  auto rows = [&] {
    auto count = registry.connection().prepare(
        "SELECT (SELECT count(*) FROM profiles) + (SELECT count(*) FROM containers)");
    EXPECT_TRUE(*count->step());
    return *count->column_int64(0);
  };
  // Observes the pending profile's UnlockedProfile without keeping it alive.
  std::weak_ptr<UnlockedProfile> dropped;
  {
    auto pending = registry.begin_create("Dropped", ProfileType::Standard, passphrase("pw"));
    ASSERT_TRUE(pending.ok()) << pending.error().message;
    dropped = pending->profile.unlocked;
    // A pending profile is not in the registry's map until it is committed.
    EXPECT_EQ(registry.find_unlocked(pending->profile.profile_id), nullptr);
  }
  // Leaving the block destroyed the pending value, the last owner, so the UnlockedProfile was
  // destroyed and its destructor wiped the keyring.
  EXPECT_TRUE(dropped.expired());
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(registry.list()->empty());

  auto pending = registry.begin_create("Kept", ProfileType::Standard, passphrase("pw"));
  ASSERT_TRUE(pending.ok());
  // commit_create takes the pending value by move; it is not used afterwards.
  auto kept = registry.commit_create(std::move(*pending));
  ASSERT_TRUE(kept.ok()) << kept.error().message;
  EXPECT_EQ(registry.find_unlocked(kept->profile_id), kept->unlocked);
  // One profile row plus its six containers.
  EXPECT_EQ(rows(), 7);
  ASSERT_EQ(registry.list()->size(), 1U);
  EXPECT_EQ(registry.list()->at(0).display_name, "Kept");
}

TEST(ProfileRegistryList, ShowsNamesOnlyWhileUnlockedInCreationOrder) {
  ProfileRegistry registry = memory_registry();
  auto first = registry.create("First", ProfileType::Standard, passphrase("a"));
  auto second = registry.create("", ProfileType::Research, raw_key(1));
  auto third = registry.create("Third", ProfileType::Custom, passphrase("c"));
  ASSERT_TRUE(first.ok() && second.ok() && third.ok());
  // Same second for all three: the ids decide; then move the first one last.
  execute(registry.connection(), "UPDATE profiles SET created_at = 1000, updated_at = 1000");
  execute(registry.connection(),
          "UPDATE profiles SET created_at = 2000 WHERE id = '" + first->profile_id + "'");
  // Locking the third hides its name in the listing while its row stays.
  registry.lock(third->profile_id);

  auto listed = registry.list();
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  ASSERT_EQ(listed->size(), 3U);
  // The two rows at 1000 compare by id as strings, so their expected order is the sorted ids.
  std::vector<std::string> tail_ids = {second->profile_id, third->profile_id};
  std::sort(tail_ids.begin(), tail_ids.end());
  EXPECT_EQ((*listed)[0].profile_id, tail_ids[0]);
  EXPECT_EQ((*listed)[1].profile_id, tail_ids[1]);
  EXPECT_EQ((*listed)[2].profile_id, first->profile_id);
  EXPECT_EQ((*listed)[2].created_at.seconds, 2000);
  // The listing reports updated_at separately from created_at; only created_at was changed for
  // this row.
  EXPECT_EQ((*listed)[2].updated_at.seconds, 1000);

  for (const ProfileSummary& summary : *listed) {
    if (summary.profile_id == first->profile_id) {
      EXPECT_EQ(summary.display_name, "First");
      EXPECT_FALSE(summary.locked);
      EXPECT_EQ(summary.profile_type, ProfileType::Standard);
    } else if (summary.profile_id == second->profile_id) {
      // An empty name comes back as an empty string, distinct from the nullopt of a locked
      // profile.
      EXPECT_EQ(summary.display_name, "");  // an empty name is a name
      EXPECT_FALSE(summary.locked);
      EXPECT_EQ(summary.profile_type, ProfileType::Research);
    } else {
      // A locked profile shows no name, but its type and lock state are still listed.
      EXPECT_EQ(summary.display_name, std::nullopt);
      EXPECT_TRUE(summary.locked);
      EXPECT_EQ(summary.profile_type, ProfileType::Custom);
    }
  }
}

// Each case uses a fresh registry and damages only the second profile; the listing then fails with
// that row's message instead of skipping the row.
TEST(ProfileRegistryList, OneFaultyRowFailsTheWholeListing) {
  struct Case {
    const char* update;
    const char* message;
  };
  const Case cases[] = {
      {"UPDATE profiles SET profile_type = 'Standard'", "A stored profile type was not recognised."},
      {"UPDATE profiles SET updated_at = 253402300800", "A stored timestamp was out of range."},
      {"UPDATE profiles SET created_at = -377705116801", "A stored timestamp was out of range."},
      {"UPDATE profiles SET display_name_sealed = x'7b7d'", "A cryptographic operation failed."},
  };
  for (const Case& c : cases) {
    ProfileRegistry registry = memory_registry();
    ASSERT_TRUE(registry.create("good", ProfileType::Standard, raw_key(2)).ok());
    ASSERT_TRUE(registry.create("bad", ProfileType::Standard, raw_key(3)).ok());
    // On a fresh table SQLite hands out rowids 1 and 2 in insertion order, so rowid 2 is the
    // profile named "bad".
    execute(registry.connection(), std::string(c.update) + " WHERE rowid = 2");
    auto listed = registry.list();
    ASSERT_FALSE(listed.ok()) << c.update;
    EXPECT_EQ(listed.error().message, c.message) << c.update;
  }
}

TEST(ProfileRegistryList, ANameThatIsNotTextFailsTheListing) {
  ProfileRegistry registry = memory_registry();
  // The name contains a byte that is not valid UTF-8; creation accepts it and only listing rejects
  // it.
  ASSERT_TRUE(registry.create("bad \xff name", ProfileType::Standard, raw_key(4)).ok());
  auto listed = registry.list();
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error().code, ErrorCode::StorageFailure);
  EXPECT_EQ(listed.error().message, "A stored profile name was not valid text.");
  // This refusal carries no diagnostics.
  EXPECT_TRUE(listed.error().diagnostics.empty());
}

// Inserting rows under an id that already exists fails as a whole: neither table changes.
TEST(InsertProfileRows, ARepeatedIdWritesNothing) {
  ProfileRegistry registry = memory_registry();
  auto created = registry.create("x", ProfileType::Standard, raw_key(5));
  ASSERT_TRUE(created.ok());
  const auto profiles_before = dump(registry.connection(), "profiles");
  const auto containers_before = dump(registry.connection(), "containers");

  ProfileRow row;
  row.id = created->profile_id;
  // The contents of the sealed columns do not matter here.
  row.keyring_sealed = row.display_name_sealed = row.policies_sealed = row.rules_sealed = "{}";
  std::vector<Container> containers = created->containers;
  // The first container gets a new id so that its row does not clash; the dumps below show that it
  // was still not written.
  containers[0].id = "brand-new";
  auto inserted = insert_profile_rows(registry.connection(), row, containers);
  ASSERT_FALSE(inserted.ok());
  EXPECT_EQ(inserted.error().message, "The local database could not complete an operation.");
  // The "cause" diagnostic carries the database's own message, which names the UNIQUE constraint.
  EXPECT_NE(inserted.error().diagnostics.at("cause").find("UNIQUE"), std::string::npos);
  EXPECT_EQ(dump(registry.connection(), "profiles"), profiles_before);
  EXPECT_EQ(dump(registry.connection(), "containers"), containers_before);
}

// The first registry and its connection close at the end of the block; the second opens the same
// file.
TEST(ProfileRegistryOpen, AReopenedDataDirectoryKeepsEveryProfileLocked) {
  tessary::testing::TempDir temp;
  const std::string path = temp.file("profiles.db");
  std::string id;
  {
    auto connection = storage::open_database_file(path);
    ASSERT_TRUE(connection.ok());
    ProfileRegistry registry = open_registry(std::move(connection).value(), temp.path().string());
    auto created = registry.create("Kept", ProfileType::Disposable, passphrase("secret"));
    ASSERT_TRUE(created.ok());
    id = created->profile_id;
  }
  auto connection = storage::open_database_file(path);
  ASSERT_TRUE(connection.ok());
  ProfileRegistry registry = open_registry(std::move(connection).value(), temp.path().string());
  // Reopening leaves the schema history at one row rather than adding another.
  EXPECT_EQ(dump(registry.connection(), "schema_version").size(), 1U);
  EXPECT_EQ(registry.directory(), temp.path().string());
  auto listed = registry.list();
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1U);
  EXPECT_TRUE((*listed)[0].locked);
  EXPECT_EQ((*listed)[0].profile_type, ProfileType::Disposable);
  // Unlocked state lives only in memory, so after reopening every profile starts locked.
  EXPECT_EQ(registry.find_unlocked(id), nullptr);

  ASSERT_TRUE(registry.unlock(id, passphrase("secret")).ok());
  listed = registry.list();
  // Once unlocked with its passphrase, the profile's name shows in the listing again.
  EXPECT_EQ((*listed)[0].display_name, "Kept");
}

// A schema_version table with a different history is refused when the registry opens, and the
// database is left as it was.
TEST(ProfileRegistryOpen, AProfilesDatabaseOfAnotherKindIsRefused) {
  auto connection = storage::open_memory_database();
  ASSERT_TRUE(connection.ok());
  ASSERT_TRUE(connection->execute_batch(
      "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
      "applied_at INTEGER NOT NULL); INSERT INTO schema_version VALUES (1, 'create_history', 0);").ok());
  auto registry = ProfileRegistry::open(std::move(connection).value(), "/tmp");
  ASSERT_FALSE(registry.ok());
  EXPECT_EQ(registry.error().message,
            "The database schema history does not match this build and was not changed.");
}

}  // namespace
}  // namespace tessary::profiles
