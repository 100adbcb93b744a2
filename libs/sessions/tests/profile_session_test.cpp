/*
 * Tests opening profile stores on disk and in memory, discarding profile folders, and the
 * bookkeeping of ProfilesState and GuardedProfiles. Helpers build ProfilesState values over an
 * in-memory registry. start_session goes through open_session and then insert_session, as profile
 * creation and unlocking do. visit and visited_urls write and read history through the session's
 * keyring, so the stores a session was handed show in what it reads back. Further tests check that
 * a file or a link in place of the profile folder is refused, that left-open transactions are
 * rolled back, and that an OpenSession holds the profiles lock until it is dropped.
 */
#include "sessions/profile_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "history/history_store.h"
#include "storage/open_database.h"
#include "test_support/temp_dir.h"

namespace tessary::sessions {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<profiles::UnlockedProfile> unlocked(const std::string& id) {
  // Each call draws a random key, so two calls for one id give keyrings with different keys. Only
  // tests that never read back through a second session use this helper.
  return profiles::UnlockedProfile::create(id, vault::UnlockedKeyring(id, vault::Key32::random()),
                                           std::nullopt, UtcDateTime{});
}

using testing::TempDir;

TEST(OpenProfileStores, OnDiskStoresLiveInTheProfileDirectory) {
  TempDir dir;
  const std::string id = "0b0f3d7e-8c1a-4f55-9d8e-3a2b1c0d9e8f";
  {
    // The session dies at the end of this block, so the checks below look at the files after their
    // connections are gone.
    auto session = open_profile_stores(unlocked(id), dir.str());
    ASSERT_TRUE(session.ok()) << session.error().message;
    auto reader = session->unlocked->read_keyring();
    ASSERT_TRUE(history::record_visit(session->history(), *reader.keyring(), "https://a.test/", "A",
                                      10, true)
                    .ok());
  }
  struct stat st;
  ASSERT_EQ(stat((dir.path() / id).c_str(), &st), 0);
  // Only the permission bits are compared: the folder must be readable and writable by its owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(dir.path() / id / "history.db"));
  EXPECT_TRUE(fs::exists(dir.path() / id / "bookmarks.db"));
}

TEST(OpenProfileStores, InMemoryWithoutDataDirectory) {
  auto session = open_profile_stores(unlocked("p1"), std::nullopt);
  ASSERT_TRUE(session.ok());
  auto reader = session->unlocked->read_keyring();
  // An empty query with a limit of 10 lists everything; a fresh in-memory database has nothing.
  auto found = history::search_history(session->history(), *reader.keyring(), "", 10);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found->empty());
}

TEST(OpenProfileStores, FileInTheWayFails) {
  TempDir dir;
  // A regular file takes the folder's name. That is no link, so the error is the generic one with
  // a cause.
  std::ofstream(dir.path() / "p2") << "not a directory";
  auto session = open_profile_stores(unlocked("p2"), dir.str());
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().code, ErrorCode::StorageFailure);
  EXPECT_EQ(session.error().message, "Could not create the profile directory.");
  EXPECT_TRUE(session.error().diagnostics.count("cause"));
}

TEST(OpenProfileStores, ALinkInPlaceOfTheProfileFolderIsRefused) {
  TempDir dir;
  const std::string id = "7d1f0e2a-5b3c-4d6e-8f90-a1b2c3d4e5f6";
  fs::create_directory(dir.path() / "elsewhere");
  // The profile's folder name is a link to another directory inside the temporary directory.
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / id);
  auto session = open_profile_stores(unlocked(id), dir.str());
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().message,
            "A symbolic link was found in the data directory and was not followed.");
  EXPECT_EQ(session.error().diagnostics.at("file"), id);
  // The empty target shows that no database was created through the link.
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

TEST(DiscardProfileFolder, RemovesTheStoresAndTheFolderButNothingElse) {
  TempDir dir;
  const std::string made = "11111111-1111-4111-8111-111111111111";
  const std::string shared = "22222222-2222-4222-8222-222222222222";
  ASSERT_TRUE(open_profile_stores(unlocked(made), dir.str()).ok());
  ASSERT_TRUE(open_profile_stores(unlocked(shared), dir.str()).ok());
  std::ofstream(dir.path() / shared / "notes.txt") << "not ours";
  // `made` holds only its two databases, so its whole folder goes. `shared` also holds notes.txt,
  // so its folder stays while its databases go.
  discard_profile_folder(dir.str(), made);
  discard_profile_folder(dir.str(), shared);
  // Without a data directory this call does nothing.
  discard_profile_folder(std::nullopt, shared);
  EXPECT_FALSE(fs::exists(dir.path() / made));
  EXPECT_TRUE(fs::exists(dir.path() / shared / "notes.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / shared / "history.db"));
}

TEST(ProfilesState, SessionsAreFoundByExactId) {
  auto conn = storage::open_memory_database();
  ASSERT_TRUE(conn.ok());
  auto registry = profiles::ProfileRegistry::open(std::move(*conn), "/tmp");
  ASSERT_TRUE(registry.ok());
  ProfilesState state{std::move(*registry), std::nullopt, {}, {}};
  auto session = open_profile_stores(unlocked("abc"), std::nullopt);
  ASSERT_TRUE(session.ok());
  state.insert_session(std::move(*session));
  EXPECT_TRUE(state.find_open_session("abc").ok());
  // Ids are compared byte for byte, so a change of case finds no session.
  auto missing = state.find_open_session("ABC");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::ProfileLocked);
  state.remove_session("abc");
  EXPECT_FALSE(state.find_open_session("abc").ok());
}

std::int64_t count_rows(storage::Connection& db, const std::string& table) {
  auto statement = db.prepare("SELECT count(*) FROM " + table);
  // The count query yields exactly one row, and column 0 holds the count.
  EXPECT_TRUE(statement.ok() && *statement->step());
  return *statement->column_int64(0);
}

ProfilesState memory_profiles(std::optional<std::string> data_dir = std::nullopt) {
  auto conn = storage::open_memory_database();
  // Google Test's ASSERT macros cannot be used in a function that returns a value, so failures
  // abort instead.
  if (!conn.ok()) std::abort();
  auto registry = profiles::ProfileRegistry::open(std::move(*conn), "/tmp");
  if (!registry.ok()) std::abort();
  return ProfilesState{std::move(*registry), std::move(data_dir), {}, {}};
}

// Opens and inserts a new session of profile `id`, as profile.create and
// profile.unlock do, and answers it. Every session of a profile has the same
// master key, as its keyring gives on each unlock.
ProfileSession& start_session(ProfilesState& state, const std::string& id) {
  std::array<std::uint8_t, vault::Key32::kSize> key_bytes{};
  // Every byte of the key is the id's first byte, so the same id always gets the same master key.
  // This needs a non-empty id, and lets later sessions read what earlier ones sealed.
  key_bytes.fill(static_cast<std::uint8_t>(id.front()));
  auto session = state.open_session(profiles::UnlockedProfile::create(
      id, vault::UnlockedKeyring(id, vault::Key32::from_bytes(key_bytes)), std::nullopt,
      UtcDateTime{}));
  if (!session.ok()) std::abort();
  state.insert_session(std::move(*session));
  // Answers the session held in the state, not the moved-from local.
  return **state.find_open_session(id);
}

std::vector<std::string> visited_urls(ProfileSession& session) {
  auto reader = session.unlocked->read_keyring();
  // Empty query, with up to 100 entries returned.
  auto found = history::search_history(session.history(), *reader.keyring(), "", 100);
  EXPECT_TRUE(found.ok());
  std::vector<std::string> urls;
  for (const history::HistoryEntry& entry : *found) urls.push_back(entry.url);
  return urls;
}

void visit(ProfileSession& session, const std::string& url) {
  auto reader = session.unlocked->read_keyring();
  ASSERT_TRUE(history::record_visit(session.history(), *reader.keyring(), url, "", 1, true).ok());
}

// Without a data directory the in-memory stores are the profile's only copy
// of its history and bookmarks: every later session of the profile is
// handed the same ones, whether the profile was locked in between or
// unlocked while still open; other profiles keep their own.
TEST(ProfilesState, InMemoryStoresPassToEveryLaterSessionOfTheProfile) {
  const std::string id = "4d2c1b0a-9e8f-4a7b-8c6d-5e4f3a2b1c0d";
  const std::string other = "0a1b2c3d-4e5f-4a6b-9c8d-7e6f5a4b3c2d";
  // Covers both a lock in between, where the session is removed first, and an unlock while still
  // open, where insert_session replaces the session.
  for (const bool locked_between : {true, false}) {
    ProfilesState state = memory_profiles();
    visit(start_session(state, id), "https://kept.test/");
    visit(start_session(state, other), "https://other.test/");
    // A copy of the pointer, taken before removal, so the comparison below tests identity.
    const std::shared_ptr<ProfileStores> first = state.sessions.at(id).stores;
    if (locked_between) state.remove_session(id);
    ProfileSession& again = start_session(state, id);
    EXPECT_EQ(again.stores, first);
    EXPECT_EQ(visited_urls(again), std::vector<std::string>{"https://kept.test/"});
    EXPECT_EQ(visited_urls(state.sessions.at(other)), std::vector<std::string>{"https://other.test/"});
  }
}

// A transaction an earlier session left open never reaches the next one:
// what it wrote is rolled back before the stores are handed on.
TEST(ProfilesState, ANewSessionSeesOnlyCommittedData) {
  const std::string id = "6f5e4d3c-2b1a-4c9d-8e7f-6a5b4c3d2e1f";
  ProfilesState state = memory_profiles();
  ProfileSession& first = start_session(state, id);
  visit(first, "https://committed.test/");
  // BEGIN without COMMIT leaves the visit row uncommitted in the shared in-memory history.
  ASSERT_TRUE(first.history()
                  .execute_batch("BEGIN; INSERT INTO visits (id, url_hash, sealed, visited_at) "
                                 "VALUES ('left-over', 'h', x'00', 2)")
                  .ok());
  // This deletion is also uncommitted. After the rollback in open_session the single
  // schema_version row is back.
  ASSERT_TRUE(first.bookmarks().execute_batch("BEGIN; DELETE FROM schema_version").ok());
  state.remove_session(id);
  ProfileSession& next = start_session(state, id);
  EXPECT_EQ(visited_urls(next), std::vector<std::string>{"https://committed.test/"});
  EXPECT_EQ(count_rows(next.bookmarks(), "schema_version"), 1);
}

// With a data directory the files are the profile's copy: each session
// opens connections of its own, and the state keeps none.
TEST(ProfilesState, OnDiskEverySessionOpensItsOwnConnections) {
  TempDir dir;
  const std::string id = "8b7a6f5e-4d3c-4b2a-9f8e-7d6c5b4a3f2e";
  // The registry is still in memory, but the stores go to files in the temporary directory.
  ProfilesState state = memory_profiles(dir.str());
  visit(start_session(state, id), "https://on-disk.test/");
  const std::shared_ptr<ProfileStores> first = state.sessions.at(id).stores;
  state.remove_session(id);
  ProfileSession& again = start_session(state, id);
  // With a data directory no pair is kept, so the new session gets a new pair, yet it reads the
  // visit back from history.db.
  EXPECT_NE(again.stores, first);
  EXPECT_TRUE(state.memory_stores.empty());
  EXPECT_EQ(visited_urls(again), std::vector<std::string>{"https://on-disk.test/"});
}

// The lock comes with the session and goes with it, on the failure path
// too: a later lookup that waited for a lock never released would hang.
TEST(GuardedProfiles, OpenSessionHoldsTheLockWhileItLives) {
  auto conn = storage::open_memory_database();
  ASSERT_TRUE(conn.ok());
  auto registry = profiles::ProfileRegistry::open(std::move(*conn), "/tmp");
  ASSERT_TRUE(registry.ok());
  GuardedProfiles guarded(ProfilesState{std::move(*registry), std::nullopt, {}, {}});
  {
    auto session = open_profile_stores(unlocked("abc"), std::nullopt);
    ASSERT_TRUE(session.ok());
    guarded.lock()->insert_session(std::move(*session));
  }
  // Two rounds show that the lock is released each time, by both the failed and the successful
  // lookup.
  for (int round = 0; round < 2; ++round) {
    // The lookup that finds no session must release the lock: otherwise the next lookup on this
    // same thread would block forever.
    auto missing = lock_open_session(guarded, "ABC");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::ProfileLocked);
    auto open = lock_open_session(guarded, "abc");
    ASSERT_TRUE(open.ok());
    EXPECT_EQ((*open)->unlocked->profile_id(), "abc");

    std::atomic<bool> entered = false;
    std::thread other([&] {
      auto held = guarded.lock();
      entered = true;
    });
    // Gives the other thread time to block on the lock. If it got in, entered would already be
    // true.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered) << "the profiles lock was taken beside an open session";
    // Replacing the OpenSession destroys it and releases the profiles lock, so the waiting thread
    // can enter and join can return.
    open = unexpected(profile_locked_error());  // drops the session and its lock
    other.join();
    EXPECT_TRUE(entered);
  }
}

}  // namespace
}  // namespace tessary::sessions
