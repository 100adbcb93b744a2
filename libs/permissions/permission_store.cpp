/*
 * Keeps per-profile permission grants, noted default entries and a bounded audit log in memory
 * behind one shared mutex. Reads take a shared lock and writes a unique lock; profile_type_locked
 * and push_permission_audit expect the caller to hold it already. record_permission_decision
 * checks the profile policy, carries over last-use times, then stores, clears or refuses, auditing
 * each of these outcomes. check_permission and list_permission_grants apply the profile type's
 * overrides and defaults when they read, so none of those is ever stored.
 */
#include "permissions/permission_store.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace tessary::permissions {
namespace {

// A grant without an expiry never lapses; one that expires exactly at now already counts as
// lapsed.
bool is_live(const PermissionGrant& grant, UtcDateTime now) {
  return !grant.expires_at || *grant.expires_at > now;
}

// Grants are keyed by profile, container, origin and kind together, so one origin in two
// containers holds separate grants.
PermissionKey key_of(const PermissionScope& scope, PermissionKind kind) {
  return {scope.profile_id, scope.container_id, scope.origin, kind};
}

PermissionAuditEntry audit_entry(const PermissionScope& scope, PermissionKind kind,
                                 PermissionDecision decision, AuditOutcome outcome,
                                 UtcDateTime now) {
  return {scope.profile_id, scope.container_id, scope.origin, now, decision, outcome, kind};
}

// Sets allowed for the three allowing decisions and prompt only for Ask; for example, Block gives
// allowed false and prompt false.
PermissionCheck check_of(PermissionDecision decision, DecisionSource source) {
  return {is_allowing_decision(decision), decision == PermissionDecision::Ask, source, decision};
}

}  // namespace

// Only the source is locked, because the object being built is not yet visible to other threads;
// its own lock_ starts fresh.
PermissionStore::PermissionStore(PermissionStore&& other) noexcept {
  std::unique_lock guard(other.lock_);
  audit_ = std::move(other.audit_);
  audit_bytes_ = std::exchange(other.audit_bytes_, 0);
  profile_types_ = std::move(other.profile_types_);
  grants_ = std::move(other.grants_);
  default_entries_ = std::move(other.default_entries_);
}

PermissionStore& PermissionStore::operator=(PermissionStore&& other) noexcept {
  if (this != &other) {
    // scoped_lock takes both locks together, so two stores moved into each other at the same time
    // cannot deadlock.
    std::scoped_lock guard(lock_, other.lock_);
    audit_ = std::move(other.audit_);
    audit_bytes_ = std::exchange(other.audit_bytes_, 0);
    profile_types_ = std::move(other.profile_types_);
    grants_ = std::move(other.grants_);
    default_entries_ = std::move(other.default_entries_);
  }
  return *this;
}

ProfileType PermissionStore::profile_type_locked(std::string_view profile_id) const {
  auto found = profile_types_.find(profile_id);
  // An unknown profile id counts as Hardened, so a profile never assigned a type gets the hardened
  // defaults and refusals.
  return found == profile_types_.end() ? ProfileType::Hardened : found->second;
}

ProfileType PermissionStore::profile_type_of(std::string_view profile_id) const {
  std::shared_lock guard(lock_);
  return profile_type_locked(profile_id);
}

void PermissionStore::assign_profile_type(std::string profile_id, ProfileType type) {
  std::unique_lock guard(lock_);
  profile_types_.insert_or_assign(std::move(profile_id), type);
}

void PermissionStore::note_default_entry(PermissionKey key, DefaultEntry entry) {
  std::unique_lock guard(lock_);
  default_entries_.insert_or_assign(std::move(key), entry);
}

std::vector<PermissionAuditEntry> PermissionStore::audit_entries() const {
  std::shared_lock guard(lock_);
  return {audit_.begin(), audit_.end()};
}

// An entry's cost is its fixed size plus the bytes of its three strings; kAuditByteCapacity bounds
// the sum of these costs.
std::size_t PermissionStore::audit_bytes(const PermissionAuditEntry& entry) {
  return sizeof entry + entry.profile_id.size() + entry.container_id.size() + entry.origin.size();
}

void PermissionStore::push_permission_audit(PermissionAuditEntry entry) {
  const std::size_t bytes = audit_bytes(entry);
  // Drops the oldest entries until both the count cap and the byte cap leave room; the empty-log
  // test lets a single oversized entry in on its own.
  while (!audit_.empty() &&
         (audit_.size() >= kAuditCapacity || audit_bytes_ + bytes > kAuditByteCapacity)) {
    audit_bytes_ -= audit_bytes(audit_.front());
    audit_.pop_front();
  }
  audit_.push_back(std::move(entry));
  audit_bytes_ += bytes;
}

PermissionCheck PermissionStore::check_permission(const PermissionScope& scope,
                                                  PermissionKind kind, UtcDateTime now) const {
  std::shared_lock guard(lock_);
  const ProfileType type = profile_type_locked(scope.profile_id);
  // For device and sensor kinds in strict profiles, the policy wins over any allowing grant.
  const bool overridden = profile_policy_blocks(type, kind);

  auto found = grants_.find(key_of(scope, kind));
  // An expired grant is treated as absent, so the check falls back to the policy or default below;
  // a live block grant still stands when the policy overrides.
  if (found != grants_.end() && is_live(found->second, now)) {
    const PermissionDecision decision = found->second.decision;
    if (overridden && is_allowing_decision(decision)) {
      return check_of(PermissionDecision::Block, DecisionSource::ProfilePolicy);
    }
    return check_of(decision, DecisionSource::Explicit);
  }
  if (overridden) return check_of(PermissionDecision::Block, DecisionSource::ProfilePolicy);
  // For example, with no grant for Notifications in a hardened profile the result is Block from
  // Default, not from ProfilePolicy.
  return check_of(default_permission_decision(type, kind), DecisionSource::Default);
}

Result<PermissionGrant> PermissionStore::record_permission_decision(
    const PermissionScope& scope, PermissionKind kind, PermissionDecision decision,
    UtcDateTime now, std::optional<UtcDateTime> expires_at) {
  std::unique_lock guard(lock_);
  const ProfileType type = profile_type_locked(scope.profile_id);

  // A refusal is audited before returning and leaves any stored grant untouched.
  Result<void> allowed = check_profile_permission_policy(type, kind, decision);
  if (!allowed.ok()) {
    push_permission_audit(audit_entry(scope, kind, decision, AuditOutcome::Refused, now));
    return std::move(allowed).error();
  }
  // Expiry must lie strictly after now; this rejection writes no audit entry.
  if (expires_at && !(*expires_at > now)) {
    return core_error_new(ErrorCode::ProtocolViolation,
                          "That permission would have expired before it began.");
  }

  PermissionKey key = key_of(scope, kind);
  auto current = grants_.find(key);
  std::optional<UtcDateTime> last_used_at;
  // The last-use time survives a re-decision: the old grant's value wins, otherwise the noted
  // default entry's value is used.
  if (current != grants_.end()) last_used_at = current->second.last_used_at;
  if (auto noted = default_entries_.find(key); noted != default_entries_.end()) {
    if (!last_used_at) last_used_at = noted->second.last_used_at;
    // The noted entry is erased whatever the decision, so after any recorded decision, Ask
    // included, this key no longer lists as a default row.
    default_entries_.erase(noted);
  }

  // Ask is never stored: it removes any grant and returns a grant with no expiry and no last-use
  // time.
  if (decision == PermissionDecision::Ask) {
    if (current != grants_.end()) grants_.erase(current);
    push_permission_audit(audit_entry(scope, kind, decision, AuditOutcome::Cleared, now));
    return PermissionGrant{now, std::nullopt, std::nullopt, PermissionDecision::Ask};
  }

  PermissionGrant grant{now, expires_at, last_used_at, decision};
  // Replaces any earlier grant for the key, so decided_at becomes now.
  grants_.insert_or_assign(std::move(key), grant);
  push_permission_audit(audit_entry(scope, kind, decision, AuditOutcome::Recorded, now));
  return grant;
}

std::vector<DashboardRow> PermissionStore::list_permission_grants(std::string_view profile_id,
                                                                  UtcDateTime now) const {
  std::shared_lock guard(lock_);
  const ProfileType type = profile_type_locked(profile_id);

  std::vector<DashboardRow> rows;
  for (const auto& [key, grant] : grants_) {
    if (key.profile_id != profile_id) continue;
    // Expired grants stay listed, marked expired, rather than being dropped.
    rows.push_back({key.origin, key.container_id, grant.decided_at, grant.expires_at,
                    grant.last_used_at, !is_live(grant, now), DecisionSource::Explicit,
                    grant.decision, key.kind});
  }
  for (const auto& [key, entry] : default_entries_) {
    if (key.profile_id != profile_id) continue;
    // A default row shows the decision computed now from the profile type, not one stored when the
    // entry was noted.
    rows.push_back({key.origin, key.container_id, entry.noted_at, std::nullopt,
                    entry.last_used_at, false, DecisionSource::Default,
                    default_permission_decision(type, key.kind), key.kind});
  }

  // Sorts newest first by last use, falling back to the decided or noted time; ties are broken by
  // origin, container and kind ascending.
  auto time_key = [](const DashboardRow& row) { return row.last_used_at.value_or(row.decided_at); };
  std::stable_sort(rows.begin(), rows.end(), [&](const DashboardRow& a, const DashboardRow& b) {
    const UtcDateTime ta = time_key(a);
    const UtcDateTime tb = time_key(b);
    if (ta != tb) return ta > tb;
    if (a.origin != b.origin) return a.origin < b.origin;
    if (a.container_id != b.container_id) return a.container_id < b.container_id;
    return a.kind < b.kind;
  });
  return rows;
}

}  // namespace tessary::permissions
