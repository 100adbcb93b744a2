// The in-memory state of one unlocked profile, shared between the registry's
// map and the profile's session. Its keyring is behind a reader-writer lock:
// stores read it while they seal, open or hash; locking the profile takes it
// for writing and empties it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "common/time.h"
#include "vault/keyring.h"

namespace tessary::profiles {

class UnlockedProfile {
 public:
  // The keyring under the read side of its lock; `keyring()` is nullptr once
  // the profile has been locked.
  class KeyringReader {
   public:
    const vault::UnlockedKeyring* keyring() const { return keyring_; }

   private:
    friend class UnlockedProfile;
    KeyringReader(std::shared_mutex& mutex, const vault::UnlockedKeyring* keyring)
        : lock_(mutex), keyring_(keyring) {}
    std::shared_lock<std::shared_mutex> lock_;
    const vault::UnlockedKeyring* keyring_;
  };

  static std::shared_ptr<UnlockedProfile> create(std::string profile_id,
                                                 vault::UnlockedKeyring keyring,
                                                 std::optional<std::uint32_t> auto_lock_minutes,
                                                 UtcDateTime unlocked_at);

  UnlockedProfile(std::string profile_id, vault::UnlockedKeyring keyring,
                  std::optional<std::uint32_t> auto_lock_minutes, UtcDateTime unlocked_at);
  // The master key still held is wiped as the keyring goes away.
  ~UnlockedProfile();
  UnlockedProfile(const UnlockedProfile&) = delete;
  UnlockedProfile& operator=(const UnlockedProfile&) = delete;

  const std::string& profile_id() const { return profile_id_; }

  KeyringReader read_keyring() const;
  // Whether the keyring still holds a key (takes the read lock briefly).
  bool has_keyring() const;
  // Under the write lock: wipes the master key and empties the keyring.
  void wipe_keyring();

  std::optional<std::uint32_t> auto_lock_minutes() const;
  void set_auto_lock_minutes(std::optional<std::uint32_t> minutes);
  UtcDateTime unlocked_at() const;
  void set_unlocked_at(UtcDateTime moment);

 private:
  const std::string profile_id_;
  mutable std::shared_mutex keyring_mutex_;
  std::optional<vault::UnlockedKeyring> keyring_;
  mutable std::shared_mutex auto_lock_mutex_;
  std::optional<std::uint32_t> auto_lock_minutes_;
  mutable std::mutex unlocked_at_mutex_;
  UtcDateTime unlocked_at_;
};

}  // namespace tessary::profiles
