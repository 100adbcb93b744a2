// The open state of unlocked profiles: one session per profile, holding its
// history and bookmark connections, its in-memory permission and certificate
// stores, and the shared unlocked profile whose keyring the stores use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "certificates/certificate_store.h"
#include "common/error.h"
#include "common/guarded.h"
#include "permissions/permission_store.h"
#include "common/keyed_hash.h"
#include "profiles/profile_registry.h"
#include "profiles/unlocked_profile.h"
#include "storage/connection.h"

namespace tessary::sessions {

// A profile's history and bookmark connections. With a data directory each
// session opens its own on the profile's files. Without one they are the
// profile's only copy of its history and bookmarks: the pair is made by the
// profile's first session and kept by ProfilesState for the life of the
// process, and every later session of the profile is handed the same pair.
// While the profile is locked nobody uses it and what it holds stays sealed
// under the profile's keys.
struct ProfileStores {
  storage::Connection history;
  storage::Connection bookmarks;
};

struct ProfileSession {
  certificates::CertificateStore certificates;
  std::shared_ptr<ProfileStores> stores;
  std::shared_ptr<profiles::UnlockedProfile> unlocked;
  // Guards itself with its own reader-writer lock. Like the certificate
  // store it belongs to this session alone and starts empty with each one.
  permissions::PermissionStore permissions;

  storage::Connection& history() const { return stores->history; }
  storage::Connection& bookmarks() const { return stores->bookmarks; }
};

// Everything behind the profiles lock: the registry, the data directory
// (absent without --data-dir), the open sessions by profile id and, without
// a data directory, the in-memory stores of every profile that has had a
// session. The core holds it only as GuardedProfiles, so it is never touched
// without the lock.
struct ProfilesState {
  profiles::ProfileRegistry store;
  std::optional<std::string> data_dir;
  KeyedStringMap<ProfileSession> sessions;
  KeyedStringMap<std::shared_ptr<ProfileStores>> memory_stores;

  // The open session of `profile_id` (exact bytes), or ProfileLocked.
  Result<ProfileSession*> find_open_session(std::string_view profile_id);
  // A new session of `unlocked`'s profile, on the stores open_profile_stores
  // opens or on the profile's kept in-memory stores. Nothing is kept or
  // replaced until the session is inserted.
  Result<ProfileSession> open_session(std::shared_ptr<profiles::UnlockedProfile> unlocked);
  // Puts `session` under its profile id, dropping the one it replaces, and
  // keeps its in-memory stores for the profile's later sessions.
  void insert_session(ProfileSession session);
  // Drops the session of `profile_id`, if there is one; in-memory stores
  // stay kept.
  void remove_session(std::string_view profile_id);
};

using GuardedProfiles = Guarded<ProfilesState>;

// The open session of one profile, found and held under the profiles lock;
// the lock is released when this is dropped. The keyring lock and the
// permission store's lock are only ever taken inside it.
class OpenSession {
 public:
  OpenSession(GuardedProfiles::Locked profiles, ProfileSession& session)
      : profiles_(std::move(profiles)), session_(&session) {}

  ProfileSession& operator*() const { return *session_; }
  ProfileSession* operator->() const { return session_; }

 private:
  GuardedProfiles::Locked profiles_;
  ProfileSession* session_;
};

// Takes the profiles lock and finds the open session of `profile_id` (exact
// bytes); ProfileLocked, with the lock released, when there is none.
Result<OpenSession> lock_open_session(GuardedProfiles& profiles, std::string_view profile_id);

// Opens new stores for the profile: with a data directory, "<data_dir>/<id>/"
// history.db and bookmarks.db (the directory created on first use); without
// one, two private in-memory databases. Both are brought to their schema.
// Below the data directory no symbolic link is followed: a link in place of
// the profile's folder or of one of its files fails the open with a
// StorageFailure whose "file" names it ("<id>", "<id>/history.db", ...).
Result<ProfileSession> open_profile_stores(std::shared_ptr<profiles::UnlockedProfile> unlocked,
                                           const std::optional<std::string>& data_dir);

// Removes what opening the stores of a profile that is not kept after all
// has left in the data directory: its two databases with their companion
// files, then its folder when nothing else is in it. Links are removed, never
// followed. Best effort; nothing without a data directory.
void discard_profile_folder(const std::optional<std::string>& data_dir,
                            std::string_view profile_id);

// "<data_dir>/<name>", or just `name` for an empty data directory.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace tessary::sessions
