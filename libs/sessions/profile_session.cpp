/*
 * Keeps the open sessions of unlocked profiles behind the profiles lock: it finds a session by
 * exact id, opens a new one, and inserts or removes it. A new session either reuses the in-memory
 * store pair of an earlier session of the same profile or calls open_profile_stores. Store pairs
 * are kept only without a data directory, and only when a session is inserted, so a session opened
 * but never inserted leaves nothing behind. With a data directory, open_profile_stores creates the
 * private profile folder, opens both database files and migrates them, and discard_profile_folder
 * removes what such an open left.
 */
#include "sessions/profile_session.h"

#include "history/bookmark_store.h"
#include "history/history_store.h"
#include "storage/open_database.h"
#include "storage/private_files.h"

namespace tessary::sessions {

// A slash is added only when `dir` is non-empty and does not already end in one: ("/d", "h.db")
// and ("/d/", "h.db") both give "/d/h.db", and ("", "h.db") gives "h.db".
std::string join_path(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

Result<ProfileSession*> ProfilesState::find_open_session(std::string_view profile_id) {
  auto it = sessions.find(profile_id);
  // The lookup compares exact bytes, so "ABC" never finds "abc". A missing session is reported as
  // a locked profile.
  if (it == sessions.end()) return profile_locked_error();
  return &it->second;
}

Result<OpenSession> lock_open_session(GuardedProfiles& profiles, std::string_view profile_id) {
  GuardedProfiles::Locked locked = profiles.lock();
  TRY_ASSIGN(ProfileSession * session, locked->find_open_session(profile_id));
  // The lock guard moves into the OpenSession, so the lock stays held while the caller uses the
  // session. On the error path the guard dies here and the lock is released.
  return OpenSession(std::move(locked), *session);
}

Result<ProfileSession> ProfilesState::open_session(
    std::shared_ptr<profiles::UnlockedProfile> unlocked) {
  if (!data_dir) {
    // Kept stores exist only without a data directory, and only after an earlier session of this
    // profile was inserted.
    if (auto kept = memory_stores.find(unlocked->profile_id()); kept != memory_stores.end()) {
      // Every store call ends its transaction before it returns; should an
      // earlier session ever have left one open, it is rolled back here, so
      // that the new session starts from committed data only.
      kept->second->history.roll_back_open_transaction();
      kept->second->bookmarks.roll_back_open_transaction();
      ProfileSession session;
      session.stores = kept->second;
      session.unlocked = std::move(unlocked);
      return session;
    }
  }
  // Reached on every open with a data directory, and on a profile's first open without one.
  return open_profile_stores(std::move(unlocked), data_dir);
}

void ProfilesState::insert_session(ProfileSession session) {
  std::string id = session.unlocked->profile_id();
  // The pair is recorded here rather than in open_session, so a session that is opened but dropped
  // uncommitted keeps nothing.
  if (!data_dir) memory_stores.insert_or_assign(id, session.stores);
  sessions.insert_or_assign(std::move(id), std::move(session));
}

void ProfilesState::remove_session(std::string_view profile_id) {
  // Only the session is erased. memory_stores keeps its shared pointer, so the in-memory databases
  // outlive the session.
  if (auto it = sessions.find(profile_id); it != sessions.end()) sessions.erase(it);
}

namespace {

constexpr std::string_view kHistoryFile = "history.db";
constexpr std::string_view kBookmarksFile = "bookmarks.db";

CoreError profile_directory_error(const storage::PathFailure& failure, std::string_view label) {
  // A link found below the data directory is reported as the link error with `label` as its file
  // name. Any other failure becomes a generic StorageFailure with the failure text as its cause.
  if (failure.symbolic_link) return storage::symbolic_link_error(label);
  return with_cause(
      core_error_new(ErrorCode::StorageFailure, "Could not create the profile directory."),
      failure.text);
}

}  // namespace

void discard_profile_folder(const std::optional<std::string>& data_dir,
                            std::string_view profile_id) {
  // Every failure below is ignored and nothing is reported.
  if (!data_dir) return;
  auto data = storage::Directory::open(*data_dir);
  if (!data.ok()) return;
  if (auto folder = data->open_subdir(profile_id); folder.ok()) {
    storage::remove_database_files(*folder, kHistoryFile);
    storage::remove_database_files(*folder, kBookmarksFile);
  }
  // Attempted even when the folder itself could not be opened. It is not forced, so a folder that
  // still holds other files stays.
  data->remove_subdir(profile_id);
}

Result<ProfileSession> open_profile_stores(std::shared_ptr<profiles::UnlockedProfile> unlocked,
                                           const std::optional<std::string>& data_dir) {
  ProfileSession session;
  session.stores = std::make_shared<ProfileStores>();
  ProfileStores& stores = *session.stores;
  if (data_dir) {
    // The data directory (and its parents) as at start-up, should it have
    // gone since: the user's path, links included.
    if (auto made = storage::create_private_dir_all(*data_dir); !made.ok()) {
      // This path is the user's own, links included, so the failure is never reported as a link,
      // and the label is empty.
      return profile_directory_error(storage::PathFailure{false, made.error()}, "");
    }
    auto data = storage::Directory::open(*data_dir);
    if (!data.ok()) return profile_directory_error(data.error(), "");
    // Made private, which the test below sees as mode 0700. A link or a file already in this place
    // fails the open.
    auto folder = data->make_private_subdir(unlocked->profile_id());
    if (!folder.ok()) return profile_directory_error(folder.error(), unlocked->profile_id());
    TRY_ASSIGN(stores.history, storage::open_database_file(*folder, kHistoryFile));
    // History is opened first. If bookmarks then fails, history.db is already on disk, and
    // discard_profile_folder can clean it up.
    TRY_ASSIGN(stores.bookmarks, storage::open_database_file(*folder, kBookmarksFile));
  } else {
    TRY_ASSIGN(stores.history, storage::open_memory_database());
    TRY_ASSIGN(stores.bookmarks, storage::open_memory_database());
  }
  // Both branches migrate, so in-memory and on-disk stores reach the same schema.
  TRY(history::migrate_history(stores.history));
  TRY(history::migrate_bookmarks(stores.bookmarks));
  // Moved only after the last use of unlocked->profile_id() above.
  session.unlocked = std::move(unlocked);
  return session;
}

}  // namespace tessary::sessions
