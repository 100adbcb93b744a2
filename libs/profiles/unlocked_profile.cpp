/*
 * Implements UnlockedProfile, whose three mutable fields each have their own lock. The keyring
 * sits under a shared_mutex: KeyringReader holds its read side, and wiping takes it for writing.
 * Auto-lock minutes use another shared_mutex, and unlocked_at uses a plain mutex.
 */
#include "profiles/unlocked_profile.h"

namespace tessary::profiles {

std::shared_ptr<UnlockedProfile> UnlockedProfile::create(
    std::string profile_id, vault::UnlockedKeyring keyring,
    std::optional<std::uint32_t> auto_lock_minutes, UtcDateTime unlocked_at) {
  return std::make_shared<UnlockedProfile>(std::move(profile_id), std::move(keyring),
                                           auto_lock_minutes, unlocked_at);
}

UnlockedProfile::UnlockedProfile(std::string profile_id, vault::UnlockedKeyring keyring,
                                 std::optional<std::uint32_t> auto_lock_minutes,
                                 UtcDateTime unlocked_at)
    : profile_id_(std::move(profile_id)),
      keyring_(std::move(keyring)),
      auto_lock_minutes_(auto_lock_minutes),
      unlocked_at_(unlocked_at) {}

// When the last shared_ptr goes, the master key is erased here if no lock() has already done it.
UnlockedProfile::~UnlockedProfile() { wipe_keyring(); }

UnlockedProfile::KeyringReader UnlockedProfile::read_keyring() const {
  // The reader takes the shared lock as it is built and holds it while it lives, so wipe_keyring
  // waits for every reader to finish; the pointer is null once the keyring is wiped.
  return KeyringReader(keyring_mutex_, keyring_ ? &*keyring_ : nullptr);
}

bool UnlockedProfile::has_keyring() const {
  std::shared_lock lock(keyring_mutex_);
  return keyring_.has_value();
}

void UnlockedProfile::wipe_keyring() {
  std::unique_lock lock(keyring_mutex_);
  // Wiped before being reset; a second call finds it empty and does nothing, which makes repeated
  // lock() calls harmless.
  if (keyring_) {
    keyring_->wipe();
    keyring_.reset();
  }
}

std::optional<std::uint32_t> UnlockedProfile::auto_lock_minutes() const {
  std::shared_lock lock(auto_lock_mutex_);
  return auto_lock_minutes_;
}

void UnlockedProfile::set_auto_lock_minutes(std::optional<std::uint32_t> minutes) {
  std::unique_lock lock(auto_lock_mutex_);
  auto_lock_minutes_ = minutes;
}

UtcDateTime UnlockedProfile::unlocked_at() const {
  std::lock_guard lock(unlocked_at_mutex_);
  return unlocked_at_;
}

void UnlockedProfile::set_unlocked_at(UtcDateTime moment) {
  std::lock_guard lock(unlocked_at_mutex_);
  unlocked_at_ = moment;
}

}  // namespace tessary::profiles
