// A profile session's site permissions: the user's grants per site, container
// and kind, the notes of default decisions shown on the permission dashboard,
// and an audit queue of recorded decisions. Everything lives in memory and is
// dropped with the session.
#pragma once

#include <compare>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/time.h"
#include "permissions/permission_kind.h"
#include "permissions/permission_rules.h"

namespace tessary::permissions {

// Where a decision applies.
struct PermissionScope {
  std::string profile_id;
  std::string container_id;  // any text; not checked against the profile's containers
  std::string origin;        // as made by permission_origin
};

// Ordered field by field, texts byte-wise.
struct PermissionKey {
  std::string profile_id;
  std::string container_id;
  std::string origin;
  PermissionKind kind = PermissionKind::Camera;

  friend auto operator<=>(const PermissionKey&, const PermissionKey&) = default;
  friend bool operator==(const PermissionKey&, const PermissionKey&) = default;
};

struct PermissionGrant {
  UtcDateTime decided_at;
  std::optional<UtcDateTime> expires_at;
  // Carried over from an earlier grant or default note; never set anew.
  std::optional<UtcDateTime> last_used_at;
  PermissionDecision decision = PermissionDecision::Ask;

  friend bool operator==(const PermissionGrant&, const PermissionGrant&) = default;
};

struct DefaultEntry {
  UtcDateTime noted_at;
  std::optional<UtcDateTime> last_used_at;
};

enum class AuditOutcome : std::uint8_t {
  Recorded = 0,  // a grant was stored or replaced
  Cleared = 4,   // an ask decision removed the grant
  Refused = 8,   // the profile-type rules refused the decision
};

struct PermissionAuditEntry {
  std::string profile_id;
  std::string container_id;
  std::string origin;
  UtcDateTime at;
  PermissionDecision decision = PermissionDecision::Ask;
  AuditOutcome outcome = AuditOutcome::Recorded;
  PermissionKind kind = PermissionKind::Camera;

  friend bool operator==(const PermissionAuditEntry&, const PermissionAuditEntry&) = default;
};

struct PermissionCheck {
  bool granted = false;       // the decision allows (once, for the session or always)
  bool needs_prompt = false;  // the decision is ask
  DecisionSource source = DecisionSource::Default;
  PermissionDecision decision = PermissionDecision::Ask;

  friend bool operator==(const PermissionCheck&, const PermissionCheck&) = default;
};

struct DashboardRow {
  std::string origin;
  std::string container_id;
  UtcDateTime decided_at;
  std::optional<UtcDateTime> expires_at;
  std::optional<UtcDateTime> last_used_at;
  bool expired = false;
  DecisionSource source = DecisionSource::Explicit;
  PermissionDecision decision = PermissionDecision::Ask;
  PermissionKind kind = PermissionKind::Camera;

  friend bool operator==(const DashboardRow&, const DashboardRow&) = default;
};

// Each operation holds the store's reader-writer lock for its whole run:
// shared for checks and listings, exclusive for recording.
class PermissionStore {
 public:
  static constexpr std::size_t kAuditCapacity = 10'000;
  // The most memory the audit queue may hold, counted by audit_bytes: room
  // for kAuditCapacity entries with ids and origins of a few hundred bytes
  // each. Texts of hostile length push the oldest entries out sooner instead
  // of pinning memory with every refused request.
  static constexpr std::size_t kAuditByteCapacity = 16 << 20;
  // What one entry counts against kAuditByteCapacity: the entry and its texts.
  static std::size_t audit_bytes(const PermissionAuditEntry& entry);

  PermissionStore() = default;
  // Moving takes the source's lock; the new store has a lock of its own.
  PermissionStore(PermissionStore&& other) noexcept;
  PermissionStore& operator=(PermissionStore&& other) noexcept;
  PermissionStore(const PermissionStore&) = delete;
  PermissionStore& operator=(const PermissionStore&) = delete;

  // The effective decision for `kind` in `scope` at `now`: a live grant
  // first (unless it allows a kind the profile type blocks), else the
  // profile type's block of the kind, else the kind's default.
  PermissionCheck check_permission(const PermissionScope& scope, PermissionKind kind,
                                   UtcDateTime now) const;

  // Stores the user's decision, replacing any earlier grant of the same key;
  // ask removes the grant and returns an unstored record. Every outcome except
  // an expiry that is not after `now` is written to the audit queue.
  Result<PermissionGrant> record_permission_decision(
      const PermissionScope& scope, PermissionKind kind, PermissionDecision decision,
      UtcDateTime now, std::optional<UtcDateTime> expires_at = std::nullopt);

  // The profile's grants (expired ones too) and default notes, most recently
  // used or decided first.
  std::vector<DashboardRow> list_permission_grants(std::string_view profile_id,
                                                   UtcDateTime now) const;

  // A copy of the audit queue, oldest first. It holds the latest entries, at
  // most kAuditCapacity of them and kAuditByteCapacity bytes, but always the
  // latest one.
  std::vector<PermissionAuditEntry> audit_entries() const;

  // The profile type the rules judge `profile_id` by: hardened unless one was
  // assigned. No request assigns types yet, so every profile is judged by the
  // hardened rules.
  ProfileType profile_type_of(std::string_view profile_id) const;
  void assign_profile_type(std::string profile_id, ProfileType type);

  // Notes that a key was last settled by its default decision, for the
  // dashboard. No request notes defaults yet; recording a decision removes
  // the note of its key.
  void note_default_entry(PermissionKey key, DefaultEntry entry);

 private:
  ProfileType profile_type_locked(std::string_view profile_id) const;
  void push_permission_audit(PermissionAuditEntry entry);

  mutable std::shared_mutex lock_;
  std::deque<PermissionAuditEntry> audit_;
  std::size_t audit_bytes_ = 0;  // audit_bytes of every entry of audit_
  std::map<std::string, ProfileType, std::less<>> profile_types_;
  std::map<PermissionKey, PermissionGrant> grants_;
  std::map<PermissionKey, DefaultEntry> default_entries_;
};

}  // namespace tessary::permissions
