#include "sessions/profile_session.h"

#include "history/bookmark_store.h"
#include "history/history_store.h"
#include "storage/open_database.h"
#include "storage/private_files.h"

namespace tessary::sessions {

std::string join_path(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

Result<ProfileSession*> ProfilesState::find_open_session(std::string_view profile_id) {
  auto it = sessions.find(profile_id);
  if (it == sessions.end()) return profile_locked_error();
  return &it->second;
}

Result<OpenSession> lock_open_session(GuardedProfiles& profiles, std::string_view profile_id) {
  GuardedProfiles::Locked locked = profiles.lock();
  TRY_ASSIGN(ProfileSession * session, locked->find_open_session(profile_id));
  return OpenSession(std::move(locked), *session);
}

void ProfilesState::insert_session(ProfileSession session) {
  std::string id = session.unlocked->profile_id();
  sessions.insert_or_assign(std::move(id), std::move(session));
}

void ProfilesState::remove_session(std::string_view profile_id) {
  if (auto it = sessions.find(profile_id); it != sessions.end()) sessions.erase(it);
}

Result<ProfileSession> open_profile_stores(std::shared_ptr<profiles::UnlockedProfile> unlocked,
                                           const std::optional<std::string>& data_dir) {
  ProfileSession session;
  if (data_dir) {
    std::string dir = join_path(*data_dir, unlocked->profile_id());
    if (auto made = storage::create_private_dir_all(dir); !made.ok()) {
      return with_cause(core_error_new(ErrorCode::StorageFailure,
                                       "Could not create the profile directory."),
                        made.error());
    }
    TRY_ASSIGN(session.history, storage::open_database_file(join_path(dir, "history.db")));
    TRY_ASSIGN(session.bookmarks, storage::open_database_file(join_path(dir, "bookmarks.db")));
  } else {
    TRY_ASSIGN(session.history, storage::open_memory_database());
    TRY_ASSIGN(session.bookmarks, storage::open_memory_database());
  }
  TRY(history::migrate_history(session.history));
  TRY(history::migrate_bookmarks(session.bookmarks));
  session.unlocked = std::move(unlocked);
  return session;
}

}  // namespace tessary::sessions
