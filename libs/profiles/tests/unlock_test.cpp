/*
 * Tests ProfileRegistry::unlock and lock on two profiles: a Work profile with a passphrase and a
 * Standard profile with a raw key. SetUp creates both, which leaves both unlocked. Refusals are
 * checked by error code and exact message. state() snapshots every profile and container row plus
 * the lock status of both ids, so a test can show that a failed unlock changed nothing.
 */
#include <gtest/gtest.h>

#include "profile_types/policy_set_json.h"
#include "profile_types/presets.h"
#include "profiles/profile_registry.h"
#include "profiles/tests/registry_fixture.h"

namespace tessary::profiles {
namespace {

using namespace profiles::testing;

class UnlockTest : public ::testing::Test {
 protected:
  // Creating a profile unlocks it, so each test starts with both profiles unlocked unless it locks
  // them.
  void SetUp() override {
    auto created = registry.create("Name", ProfileType::Work, passphrase("right"));
    ASSERT_TRUE(created.ok()) << created.error().message;
    id = created->profile_id;
    auto raw = registry.create("Raw", ProfileType::Standard, raw_key(9));
    ASSERT_TRUE(raw.ok());
    raw_id = raw->profile_id;
  }

  // Everything the database holds and which profiles are unlocked.
  std::vector<std::string> state() {
    // Profile rows, then container rows, then one lock-status line per profile, in a fixed order
    // so two snapshots compare equal.
    std::vector<std::string> all = dump(registry.connection(), "profiles");
    for (const std::string& row : dump(registry.connection(), "containers")) all.push_back(row);
    for (const std::string& p : {id, raw_id}) {
      all.push_back(p + (registry.find_unlocked(p) ? " unlocked" : " locked"));
    }
    return all;
  }

  // A failed ASSERT here returns only from this helper, and the calling test goes on.
  void expect_refused(const Result<std::shared_ptr<UnlockedProfile>>& result, ErrorCode code,
                      const char* message) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, code);
    EXPECT_EQ(result.error().message, message);
  }

  // A default member initializer, so each test gets its own fresh in-memory database.
  ProfileRegistry registry = memory_registry();
  std::string id;
  std::string raw_id;
};

TEST_F(UnlockTest, ALockedProfileOpensWithItsSecretAndAgainToTheSameState) {
  registry.lock(id);
  EXPECT_EQ(registry.find_unlocked(id), nullptr);
  auto first = registry.unlock(id, passphrase("right"));
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ((*first)->profile_id(), id);
  // After an unlock, the auto-lock value is read from the stored policy set, 15 for the Work
  // preset.
  EXPECT_EQ((*first)->auto_lock_minutes(), 15U);
  EXPECT_EQ(registry.find_unlocked(id), *first);
  const UtcDateTime first_at = (*first)->unlocked_at();

  auto second = registry.unlock(id, passphrase("right"));
  ASSERT_TRUE(second.ok());
  // Unlocking an unlocked profile returns the same shared object, refreshes unlocked_at and keeps
  // the existing keyring.
  EXPECT_EQ(*second, *first);
  EXPECT_GE((*second)->unlocked_at(), first_at);
  EXPECT_NE((*second)->read_keyring().keyring(), nullptr);

  auto raw = registry.unlock(raw_id, raw_key(9));
  ASSERT_TRUE(raw.ok());
}

TEST_F(UnlockTest, AWrongSecretChangesNothing) {
  // Locks first and then snapshots, so the baseline is the locked state.
  const auto locked_before = [&] {
    registry.lock(id);
    return state();
  }();
  expect_refused(registry.unlock(id, passphrase("wrong")), ErrorCode::CryptoFailure,
                 "The profile could not be unlocked with that passphrase.");
  expect_refused(registry.unlock(id, passphrase("")), ErrorCode::CryptoFailure,
                 "The profile could not be unlocked with that passphrase.");
  // A raw key against a passphrase envelope fails with a different message than a wrong
  // passphrase.
  expect_refused(registry.unlock(id, raw_key(9)), ErrorCode::CryptoFailure,
                 "The profile keyring could not be opened.");
  // Refused attempts change neither the database nor the map of unlocked profiles.
  EXPECT_EQ(state(), locked_before);

  // An unlocked profile stays unlocked, with its own keyring, after a refusal.
  auto unlocked = registry.unlock(id, passphrase("right"));
  ASSERT_TRUE(unlocked.ok());
  const auto unlocked_before = state();
  expect_refused(registry.unlock(id, passphrase("wrong")), ErrorCode::CryptoFailure,
                 "The profile could not be unlocked with that passphrase.");
  EXPECT_EQ(state(), unlocked_before);
  EXPECT_EQ(registry.find_unlocked(id), *unlocked);
  EXPECT_NE((*unlocked)->read_keyring().keyring(), nullptr);
}

TEST_F(UnlockTest, TheKindOfSecretChoosesTheOpener) {
  // With the kinds swapped, a passphrase against a raw-key envelope fails like a wrong passphrase.
  registry.lock(raw_id);
  expect_refused(registry.unlock(raw_id, passphrase("anything")), ErrorCode::CryptoFailure,
                 "The profile could not be unlocked with that passphrase.");
  expect_refused(registry.unlock(raw_id, raw_key(8)), ErrorCode::CryptoFailure,
                 "The profile keyring could not be opened.");
  EXPECT_EQ(registry.find_unlocked(raw_id), nullptr);
}

TEST_F(UnlockTest, UnknownIdsAreNotFound) {
  // An empty id, an unknown id of the usual shape, and a display name in other case: ids must
  // match a stored id exactly.
  for (const char* unknown : {"", "00000000-0000-4000-8000-000000000000", "NAME"}) {
    auto result = registry.unlock(unknown, passphrase("right"));
    expect_refused(result, ErrorCode::StorageFailure, "That profile could not be found.");
    EXPECT_TRUE(result.error().diagnostics.empty());
  }
}

TEST_F(UnlockTest, LockingWipesTheKeyForEveryHolderAndIgnoresUnknownIds) {
  // This shared_ptr keeps the object alive past lock(), but lock() still empties its keyring.
  std::shared_ptr<UnlockedProfile> held = registry.find_unlocked(id);
  ASSERT_NE(held, nullptr);
  registry.lock(id);
  // Locking twice, or locking an unknown id, does nothing.
  registry.lock(id);
  registry.lock("no-such-profile");
  EXPECT_EQ(registry.find_unlocked(id), nullptr);
  EXPECT_EQ(held->read_keyring().keyring(), nullptr);
  EXPECT_NE(registry.find_unlocked(raw_id), nullptr);
}

TEST_F(UnlockTest, DamagedStoredRecordsPreventTheUnlock) {
  // A policy set sealed correctly but no longer readable.
  std::shared_ptr<UnlockedProfile> profile = registry.find_unlocked(id);
  std::string unreadable =
      write_policy_set(default_policy_set(ProfileType::Standard));
  // The replaced key has the same 17 characters, so the JSON stays well formed but is no longer a
  // valid policy set.
  unreadable.replace(unreadable.find("block_third_party"), 17, "block_everything!");
  // Sealed under the right record id, so authentication passes and only parsing fails, giving
  // StorageFailure with a cause.
  auto sealed = profile->read_keyring().keyring()->seal_record(vault::StoreKind::Settings,
                                                               "profile/policies", unreadable);
  ASSERT_TRUE(sealed.ok());
  auto update = registry.connection().prepare("UPDATE profiles SET policies_sealed = ?1 WHERE id = ?2");
  ASSERT_TRUE(update->bind_blob(1, *sealed).ok() && update->bind_text(2, id).ok());
  ASSERT_TRUE(update->run().ok());
  registry.lock(id);

  auto policies = registry.unlock(id, passphrase("right"));
  expect_refused(policies, ErrorCode::StorageFailure, "Stored profile settings could not be read.");
  EXPECT_EQ(policies.error().diagnostics.count("cause"), 1U);
  // The failed unlock leaves the profile locked.
  EXPECT_EQ(registry.find_unlocked(id), nullptr);

  // Keyring JSON with an empty envelope is rejected as malformed before any key is tried.
  execute(registry.connection(),
          "UPDATE profiles SET keyring_sealed = CAST('{\"envelope\":{}}' AS BLOB) WHERE id = '" +
              raw_id + "'");
  expect_refused(registry.unlock(raw_id, raw_key(9)), ErrorCode::CryptoFailure,
                 "The stored profile keyring is malformed.");

  // The type is checked before the keyring is opened, so an unrecognised type refuses even the
  // right passphrase.
  execute(registry.connection(), "UPDATE profiles SET profile_type = 'WORK' WHERE id = '" + id + "'");
  expect_refused(registry.unlock(id, passphrase("right")), ErrorCode::StorageFailure,
                 "A stored profile type was not recognised.");
}

// The policies column now holds a blob sealed under the display-name record id, so it fails
// authentication instead of decrypting.
TEST_F(UnlockTest, APolicySetSealedForAnotherRecordDoesNotOpen) {
  execute(registry.connection(),
          "UPDATE profiles SET policies_sealed = display_name_sealed WHERE id = '" + id + "'");
  registry.lock(id);
  expect_refused(registry.unlock(id, passphrase("right")), ErrorCode::CryptoFailure,
                 "A stored record failed authentication and was not decrypted.");
}

}  // namespace
}  // namespace tessary::profiles
