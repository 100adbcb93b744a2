/*
 * Exercises the in-memory permission store through its public calls: checks fall back from live
 * grants to profile policy to defaults, and recording is refused, cleared, rejected for its expiry
 * or stored. It also covers the audit queue's count and byte bounds, carried-over last use,
 * dashboard order and moves. The fixture builds scopes and forwards checks and records for profile
 * p1, container default and example.com on port 443. Each test starts from an empty store, so
 * profiles are judged as hardened until a type is assigned.
 */
#include "permissions/permission_store.h"

#include <gtest/gtest.h>

#include <utility>

namespace tessary::permissions {
namespace {

using K = PermissionKind;
using D = PermissionDecision;
using S = DecisionSource;

// kNow has a quarter second of nanoseconds, so times built by at() with zero nanoseconds sit off
// its fraction.
constexpr UtcDateTime kNow{1'700'000'000, 250'000'000};

// Offsets kNow's seconds but takes the nanoseconds as given, so at(0) lies 250 ms before kNow and
// at(1) 750 ms after it.
UtcDateTime at(std::int64_t seconds_after, std::uint32_t nanoseconds = 0) {
  return {kNow.seconds + seconds_after, nanoseconds};
}

class PermissionStoreTest : public ::testing::Test {
 protected:
  PermissionScope scope(std::string origin = "https://example.com:443",
                        std::string container = "default", std::string profile = "p1") {
    return {std::move(profile), std::move(container), std::move(origin)};
  }
  PermissionCheck check(K kind, UtcDateTime now = kNow) {
    return store.check_permission(scope(), kind, now);
  }
  Result<PermissionGrant> record(K kind, D decision, UtcDateTime now = kNow,
                                 std::optional<UtcDateTime> expires_at = std::nullopt) {
    return store.record_permission_decision(scope(), kind, decision, now, expires_at);
  }
  // Counts through audit_entries, which copies the whole queue.
  std::size_t audit_size() const { return store.audit_entries().size(); }

  PermissionStore store;
};

TEST_F(PermissionStoreTest, UnknownProfilesAreJudgedAsHardened) {
  EXPECT_EQ(store.profile_type_of("p1"), ProfileType::Hardened);
  struct Case {
    K kind;
    D decision;
    S source;
  } cases[] = {
      {K::Camera, D::Ask, S::Default},
      {K::Microphone, D::Ask, S::Default},
      {K::Geolocation, D::Ask, S::Default},
      {K::Notifications, D::Block, S::Default},
      {K::ClipboardRead, D::Ask, S::Default},
      {K::ClipboardWrite, D::Allow, S::Default},
      {K::Midi, D::Block, S::ProfilePolicy},
      {K::Usb, D::Block, S::ProfilePolicy},
      {K::Bluetooth, D::Block, S::ProfilePolicy},
      {K::Serial, D::Block, S::ProfilePolicy},
      {K::Hid, D::Block, S::ProfilePolicy},
      {K::MotionSensors, D::Block, S::ProfilePolicy},
      {K::BackgroundSync, D::Block, S::Default},
      {K::PersistentStorage, D::Ask, S::Default},
      {K::Popups, D::Block, S::Default},
      {K::AutomaticDownloads, D::Block, S::Default},
  };
  for (const Case& c : cases) {
    // Only a plain allow counts as granted here, and only ask needs a prompt. The six device and
    // sensor kinds get their block from profile policy rather than from their default.
    const bool granted = c.decision == D::Allow;
    EXPECT_EQ(check(c.kind), (PermissionCheck{granted, c.decision == D::Ask, c.source, c.decision}))
        << permission_kind_name(c.kind);
  }
}

TEST_F(PermissionStoreTest, AssignedProfileTypesChangeTheRules) {
  store.assign_profile_type("p1", ProfileType::Standard);
  // Standard profiles fall back to the kind's own default, so midi and notifications go back to
  // ask, and usb is blocked only by default, which an explicit allow then overrides.
  EXPECT_EQ(check(K::Usb), (PermissionCheck{false, false, S::Default, D::Block}));
  EXPECT_EQ(check(K::Midi), (PermissionCheck{false, true, S::Default, D::Ask}));
  EXPECT_EQ(check(K::Notifications), (PermissionCheck{false, true, S::Default, D::Ask}));
  ASSERT_TRUE(record(K::Usb, D::Allow).ok());
  EXPECT_EQ(check(K::Usb), (PermissionCheck{true, false, S::Explicit, D::Allow}));

  // The hardened override beats an allowing grant stored earlier, but not a
  // blocking one.
  ASSERT_TRUE(record(K::Hid, D::Block).ok());
  // Switching to disposable after the grants are stored shows that the type is applied when
  // checking, not only when recording.
  store.assign_profile_type("p1", ProfileType::Disposable);
  EXPECT_EQ(check(K::Usb), (PermissionCheck{false, false, S::ProfilePolicy, D::Block}));
  EXPECT_EQ(check(K::Hid), (PermissionCheck{false, false, S::Explicit, D::Block}));
  EXPECT_EQ(check(K::PersistentStorage), (PermissionCheck{false, false, S::Default, D::Block}));
  // Other profiles keep the hardened fallback.
  EXPECT_EQ(store.check_permission(scope("https://example.com:443", "default", "p2"),
                                   K::PersistentStorage, kNow),
            (PermissionCheck{false, true, S::Default, D::Ask}));
}

TEST_F(PermissionStoreTest, RefusedDecisionsAreAuditedAndStoreNothing) {
  struct Case {
    K kind;
    D decision;
  } refused[] = {
      {K::Camera, D::Allow},        {K::Microphone, D::Allow},  {K::Geolocation, D::AllowSession},
      {K::Geolocation, D::Allow},   {K::Midi, D::AllowOnce},    {K::Midi, D::AllowSession},
      {K::Midi, D::Allow},          {K::Usb, D::AllowOnce},
  };
  std::size_t expected_audit = 0;
  for (const Case& c : refused) {
    // The expiry at(-5) lies before now and would fail on its own, so getting PermissionDenied
    // shows the policy is checked first. The refusal is still audited with the record time, and
    // nothing is stored.
    auto result = record(c.kind, c.decision, kNow, at(-5));  // refusal comes before the expiry test
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::PermissionDenied);
    std::vector<PermissionAuditEntry> audit = store.audit_entries();
    ASSERT_EQ(audit.size(), ++expected_audit);
    EXPECT_EQ(audit.back(), (PermissionAuditEntry{"p1", "default", "https://example.com:443", kNow,
                                                  c.decision, AuditOutcome::Refused, c.kind}));
  }
  EXPECT_TRUE(store.list_permission_grants("p1", kNow).empty());
  EXPECT_EQ(check(K::Camera).source, S::Default);
}

TEST_F(PermissionStoreTest, AcceptedDecisionsAnswerLaterChecks) {
  struct Case {
    K kind;
    D decision;
    PermissionCheck expected;
  } cases[] = {
      {K::Camera, D::AllowSession, {true, false, S::Explicit, D::AllowSession}},
      {K::Microphone, D::AllowOnce, {true, false, S::Explicit, D::AllowOnce}},
      {K::Geolocation, D::AllowOnce, {true, false, S::Explicit, D::AllowOnce}},
      {K::Usb, D::Block, {false, false, S::Explicit, D::Block}},
      {K::Serial, D::BlockPermanent, {false, false, S::Explicit, D::BlockPermanent}},
      {K::Notifications, D::Allow, {true, false, S::Explicit, D::Allow}},
      {K::ClipboardWrite, D::Block, {false, false, S::Explicit, D::Block}},
  };
  // Notifications allow is accepted although hardened profiles default it to block, since only
  // device and sensor kinds are refused outright.
  for (const Case& c : cases) {
    auto grant = record(c.kind, c.decision);
    ASSERT_TRUE(grant.ok()) << permission_kind_name(c.kind);
    // An accepted decision comes back decided at now, with no expiry and no last use, as nothing
    // was noted for the key.
    EXPECT_EQ(*grant, (PermissionGrant{kNow, std::nullopt, std::nullopt, c.decision}));
    EXPECT_EQ(check(c.kind), c.expected) << permission_kind_name(c.kind);
  }
  std::vector<PermissionAuditEntry> audit = store.audit_entries();
  ASSERT_EQ(audit.size(), std::size(cases));
  for (const PermissionAuditEntry& entry : audit) EXPECT_EQ(entry.outcome, AuditOutcome::Recorded);
}

TEST_F(PermissionStoreTest, GrantsBelongToOneContainerOriginAndProfile) {
  ASSERT_TRUE(store
                  .record_permission_decision(scope("https://example.com:443", "work"), K::Camera,
                                              D::AllowSession, kNow)
                  .ok());
  EXPECT_EQ(store.check_permission(scope("https://example.com:443", "work"), K::Camera, kNow)
                .decision,
            D::AllowSession);
  // Each key part matters: changing the container, the port, the profile or the kind finds no
  // grant and falls back to the default ask.
  EXPECT_EQ(check(K::Camera).decision, D::Ask);
  EXPECT_EQ(store.check_permission(scope("https://example.com:8443", "work"), K::Camera, kNow)
                .decision,
            D::Ask);
  EXPECT_EQ(store.check_permission(scope("https://example.com:443", "work", "p2"), K::Camera, kNow)
                .decision,
            D::Ask);
  EXPECT_EQ(store.check_permission(scope("https://example.com:443", "work"), K::Microphone, kNow)
                .decision,
            D::Ask);
}

TEST_F(PermissionStoreTest, AskClearsTheGrantAndReturnsAnUnstoredRecord) {
  // Ask with no grant to clear still returns a record and is still audited as cleared.
  auto none = record(K::Camera, D::Ask);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, (PermissionGrant{kNow, std::nullopt, std::nullopt, D::Ask}));
  EXPECT_TRUE(store.list_permission_grants("p1", kNow).empty());

  ASSERT_TRUE(record(K::Camera, D::AllowSession).ok());
  auto cleared = record(K::Camera, D::Ask, at(3));
  ASSERT_TRUE(cleared.ok());
  // The record carries the ask time but nothing of the grant it removed.
  EXPECT_EQ(*cleared, (PermissionGrant{at(3), std::nullopt, std::nullopt, D::Ask}));
  EXPECT_EQ(check(K::Camera), (PermissionCheck{false, true, S::Default, D::Ask}));
  EXPECT_TRUE(store.list_permission_grants("p1", kNow).empty());

  std::vector<PermissionAuditEntry> audit = store.audit_entries();
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[0].outcome, AuditOutcome::Cleared);
  EXPECT_EQ(audit[1].outcome, AuditOutcome::Recorded);
  EXPECT_EQ(audit[2].outcome, AuditOutcome::Cleared);
  EXPECT_EQ(audit[2].at, at(3));
  EXPECT_EQ(audit[2].decision, D::Ask);
}

TEST_F(PermissionStoreTest, RecordingAgainReplacesTheGrant) {
  ASSERT_TRUE(record(K::Popups, D::Allow, kNow, at(100)).ok());
  // Recording again without an expiry drops the earlier one, so the row listed at at(200), past
  // the old expiry at(100), is not expired.
  ASSERT_TRUE(record(K::Popups, D::Allow, at(7)).ok());
  std::vector<DashboardRow> rows = store.list_permission_grants("p1", at(200));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].decided_at, at(7));
  EXPECT_EQ(rows[0].expires_at, std::nullopt);
  EXPECT_FALSE(rows[0].expired);
}

TEST_F(PermissionStoreTest, ExpiryMustLieAfterNowAndEndsTheGrant) {
  // kNow itself, one second earlier, and at(0, 0), which keeps kNow's second but is 250 ms
  // earlier, all fail as not after now, and none of them is audited.
  for (UtcDateTime expires : {kNow, at(-1), at(0, 0)}) {
    auto result = record(K::Camera, D::AllowSession, kNow, expires);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, ErrorCode::ProtocolViolation);
    EXPECT_EQ(result.error().message, "That permission would have expired before it began.");
    EXPECT_EQ(result.error().severity, Severity::Critical);
    EXPECT_TRUE(result.error().diagnostics.empty());
  }
  EXPECT_EQ(audit_size(), 0u);
  EXPECT_TRUE(store.list_permission_grants("p1", kNow).empty());

  // One nanosecond later is enough.
  const UtcDateTime expires{kNow.seconds, kNow.nanoseconds + 1};
  auto grant = record(K::Camera, D::AllowSession, kNow, expires);
  ASSERT_TRUE(grant.ok());
  EXPECT_EQ(grant->expires_at, expires);
  EXPECT_EQ(check(K::Camera, kNow).source, S::Explicit);
  // At the expiry instant the grant no longer answers checks, so the end is exclusive and the
  // check falls back to the default ask.
  EXPECT_EQ(check(K::Camera, expires), (PermissionCheck{false, true, S::Default, D::Ask}));

  // The expired grant stays listed until replaced.
  std::vector<DashboardRow> rows = store.list_permission_grants("p1", expires);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].expired);
  EXPECT_EQ(rows[0].decision, D::AllowSession);
  // Whether a row is expired depends on the time given to the listing, so the same grant listed at
  // kNow is live.
  EXPECT_FALSE(store.list_permission_grants("p1", kNow)[0].expired);
}

TEST_F(PermissionStoreTest, AuditQueueKeepsTheLatestEntries) {
  // Times at(0) through at(kAuditCapacity) make one decision more than the queue holds, so only
  // the first, at(0), is pushed out.
  for (std::size_t i = 0; i <= PermissionStore::kAuditCapacity; ++i) {
    ASSERT_TRUE(record(K::Popups, D::Block, at(static_cast<std::int64_t>(i))).ok());
  }
  std::vector<PermissionAuditEntry> audit = store.audit_entries();
  ASSERT_EQ(audit.size(), PermissionStore::kAuditCapacity);
  EXPECT_EQ(audit.front().at, at(1));
  EXPECT_EQ(audit.back().at, at(static_cast<std::int64_t>(PermissionStore::kAuditCapacity)));
}

// Refused decisions carry whatever container id the caller sent; the queue
// keeps the latest entries within its byte budget, so a flood of huge ids
// cannot pin memory, while entries of sane size still fill all its places.
TEST_F(PermissionStoreTest, AuditQueueIsBoundedByBytes) {
  // A container id of one MiB makes every refused entry weigh over a MiB, so in the first case the
  // byte budget, not the count, limits the queue.
  const std::string huge(1 << 20, 'c');
  // 249 letters plus ".com" give a 253-character host; with the scheme and port 65535 the origin
  // has 267 characters, still small enough for the count bound to rule.
  const std::string host253 = std::string(249, 'h') + ".com";
  struct Case {
    std::string container;
    std::string origin;
    std::size_t decisions;
    std::size_t kept;
  } cases[] = {
      {huge, "https://example.com:443", 100,
       PermissionStore::kAuditByteCapacity /
           PermissionStore::audit_bytes({"p1", huge, "https://example.com:443", kNow, D::Allow,
                                         AuditOutcome::Refused, K::Usb})},
      {std::string(64, 'c'), "https://" + host253 + ":65535", PermissionStore::kAuditCapacity + 1,
       PermissionStore::kAuditCapacity},
      // One entry larger than the whole budget is still recorded, alone.
      {std::string(PermissionStore::kAuditByteCapacity, 'c'), "https://example.com:443", 2, 1},
  };
  // Each case uses a fresh store so that entries from earlier cases do not count against its
  // budget.
  for (const Case& c : cases) {
    PermissionStore fresh;
    for (std::size_t i = 0; i < c.decisions; ++i) {
      auto refused = fresh.record_permission_decision(scope(c.origin, c.container), K::Usb,
                                                      D::Allow, at(static_cast<std::int64_t>(i)));
      ASSERT_FALSE(refused.ok());
    }
    std::vector<PermissionAuditEntry> audit = fresh.audit_entries();
    ASSERT_EQ(audit.size(), c.kept) << c.container.size();
    // The newest entry, at(decisions - 1), is always kept, even when it alone exceeds the budget.
    EXPECT_EQ(audit.back().at, at(static_cast<std::int64_t>(c.decisions - 1)));
    EXPECT_EQ(audit.back().container_id, c.container);
    EXPECT_EQ(audit.back().outcome, AuditOutcome::Refused);
    std::size_t bytes = 0;
    for (const PermissionAuditEntry& entry : audit) bytes += PermissionStore::audit_bytes(entry);
    // The kept entries fit the budget together, except when a single oversized entry is kept
    // alone.
    EXPECT_TRUE(bytes <= PermissionStore::kAuditByteCapacity || audit.size() == 1);
  }
}

TEST_F(PermissionStoreTest, LastUseCarriesOverFromGrantThenDefaultNote) {
  const PermissionKey key{"p1", "default", "https://example.com:443", K::Camera};
  // The camera note was last used at at(-50); the microphone note has no use at all.
  store.note_default_entry(key, {at(-100), at(-50)});
  store.note_default_entry({"p1", "default", "https://example.com:443", K::Microphone},
                           {at(-100), std::nullopt});

  auto first = record(K::Camera, D::AllowSession);
  ASSERT_TRUE(first.ok());
  // The first camera grant takes its last use from the note, and recording removes that note.
  EXPECT_EQ(first->last_used_at, at(-50));
  // A grant's own last use wins over a note noted afterwards.
  store.note_default_entry(key, {at(-10), at(-20)});
  auto second = record(K::Camera, D::AllowOnce, at(1));
  ASSERT_TRUE(second.ok());
  // The second record finds the first grant and keeps its at(-50), ignoring the new note's
  // at(-20).
  EXPECT_EQ(second->last_used_at, at(-50));

  // Every recorded decision removes the note of its key, ask included.
  ASSERT_TRUE(record(K::Microphone, D::Ask).ok());
  // Only the camera grant is left, because the ask removed the microphone note and the second
  // record removed the later camera note.
  std::vector<DashboardRow> rows = store.list_permission_grants("p1", kNow);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].kind, K::Camera);
  EXPECT_EQ(rows[0].source, S::Explicit);
}

TEST_F(PermissionStoreTest, DashboardListsOneProfileNewestFirst) {
  EXPECT_TRUE(store.list_permission_grants("p1", kNow).empty());

  // The usb note has no last use, so it sorts by when it was noted, at(-30). The camera note sorts
  // by its last use, at(50), ahead of every decision.
  store.note_default_entry({"p1", "c", "https://d.example:443", K::Usb}, {at(-30), std::nullopt});
  store.note_default_entry({"p1", "c", "https://d.example:443", K::Camera}, {at(-40), at(50)});
  ASSERT_TRUE(store
                  .record_permission_decision(scope("https://b.example:443", "default"), K::Popups,
                                              D::Allow, at(10))
                  .ok());
  // Three grants with equal times: origin, then container (a prefix first),
  // then kind decide.
  for (auto [origin, container, kind] :
       {std::tuple{"https://b.example:443", "work", K::Popups},
        std::tuple{"https://b.example:443", "wor", K::Popups},
        std::tuple{"https://a.example:443", "work", K::AutomaticDownloads},
        std::tuple{"https://b.example:443", "wor", K::Notifications}}) {
    ASSERT_TRUE(
        store.record_permission_decision(scope(origin, container), kind, D::Block, kNow).ok());
  }
  // Grants of p2 and p10 must stay out of p1's listing, even though p10 begins with p1's id.
  ASSERT_TRUE(store
                  .record_permission_decision(scope("https://b.example:443", "x", "p2"), K::Popups,
                                              D::Block, at(99))
                  .ok());
  ASSERT_TRUE(store
                  .record_permission_decision(scope("https://b.example:443", "x", "p10"),
                                              K::Popups, D::Block, at(99))
                  .ok());

  // Rows run by time, newest first: the camera note at at(50), the popups grant at at(10), the
  // four grants at kNow, then the usb note at at(-30).
  std::vector<DashboardRow> rows = store.list_permission_grants("p1", kNow);
  std::vector<DashboardRow> expected = {
      {"https://d.example:443", "c", at(-40), std::nullopt, at(50), false, S::Default, D::Ask,
       K::Camera},
      {"https://b.example:443", "default", at(10), std::nullopt, std::nullopt, false, S::Explicit,
       D::Allow, K::Popups},
      {"https://a.example:443", "work", kNow, std::nullopt, std::nullopt, false, S::Explicit,
       D::Block, K::AutomaticDownloads},
      {"https://b.example:443", "wor", kNow, std::nullopt, std::nullopt, false, S::Explicit,
       D::Block, K::Notifications},
      {"https://b.example:443", "wor", kNow, std::nullopt, std::nullopt, false, S::Explicit,
       D::Block, K::Popups},
      {"https://b.example:443", "work", kNow, std::nullopt, std::nullopt, false, S::Explicit,
       D::Block, K::Popups},
      // A default note shows the default after the profile rules, without
      // the override's source.
      {"https://d.example:443", "c", at(-30), std::nullopt, std::nullopt, false, S::Default,
       D::Block, K::Usb},
  };
  EXPECT_EQ(rows, expected);
  // p2's listing holds only its own grant, not p10's.
  EXPECT_EQ(store.list_permission_grants("p2", kNow).size(), 1u);
}

TEST_F(PermissionStoreTest, MovingKeepsTheContents) {
  ASSERT_TRUE(record(K::Camera, D::AllowSession).ok());
  store.assign_profile_type("p1", ProfileType::Standard);
  // Grants, assigned profile types and the audit queue all reach the new store, by move
  // construction and by move assignment alike.
  PermissionStore moved(std::move(store));
  EXPECT_EQ(moved.check_permission(scope(), K::Camera, kNow).decision, D::AllowSession);
  EXPECT_EQ(moved.profile_type_of("p1"), ProfileType::Standard);
  EXPECT_EQ(moved.audit_entries().size(), 1u);
  PermissionStore assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.list_permission_grants("p1", kNow).size(), 1u);
}

}  // namespace
}  // namespace tessary::permissions
