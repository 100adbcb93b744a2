/*
 * Pins the permission rules: the kind and decision names and their exact round trip, the per-kind
 * defaults and how the hardened and disposable profile types tighten them, and which allowing
 * decisions those two strict types refuse, with which message. The tables hold the expected
 * values, so a changed rule shows up as a failed row traced with its kind, type and decision.
 */
#include "permissions/permission_rules.h"

#include <gtest/gtest.h>

namespace tessary::permissions {
namespace {

using K = PermissionKind;
using D = PermissionDecision;
using profiles::kAllProfileTypes;

constexpr D kAsk = D::Ask;
constexpr D kAllow = D::Allow;
constexpr D kBlock = D::Block;

TEST(PermissionKindNames, RoundTripExactly) {
  // Names are listed in enum order, so entry i must name the kind whose value is i; a new kind has
  // to take the same place here.
  const char* kinds[] = {"camera",         "microphone",      "geolocation", "notifications",
                         "clipboard_read", "clipboard_write", "midi",        "usb",
                         "bluetooth",      "serial",          "hid",         "motion_sensors",
                         "background_sync", "persistent_storage", "popups", "automatic_downloads"};
  for (std::size_t i = 0; i < kPermissionKindCount; ++i) {
    const auto kind = static_cast<K>(i);
    EXPECT_EQ(permission_kind_name(kind), kinds[i]);
    EXPECT_EQ(permission_kind_from_name(kinds[i]), kind);
  }
  // The six decisions run from ask to block_permanent in enum order, checked the same way by
  // index.
  const char* decisions[] = {"ask", "allow_once", "allow_session", "allow", "block",
                             "block_permanent"};
  for (std::size_t i = 0; i < kPermissionDecisionCount; ++i) {
    EXPECT_EQ(permission_decision_name(static_cast<D>(i)), decisions[i]);
    EXPECT_EQ(permission_decision_from_name(decisions[i]), static_cast<D>(i));
  }
  // Lookup is exact: no case folding, no trimming and no dash for the underscore, and the empty
  // name is unknown to both lookups.
  for (const char* bad : {"Camera", " camera", "", "allow ", "Allow", "clipboard-read"}) {
    EXPECT_FALSE(permission_kind_from_name(bad)) << bad;
    EXPECT_FALSE(permission_decision_from_name(bad)) << bad;
  }
  EXPECT_EQ(decision_source_name(DecisionSource::Explicit), "explicit");
  EXPECT_EQ(decision_source_name(DecisionSource::Default), "default");
  EXPECT_EQ(decision_source_name(DecisionSource::ProfilePolicy), "profile_policy");
}

// Each row gives a kind's own default, then what hardened and disposable profiles turn it into.
// The two strict types differ only for persistent storage, which disposable profiles block, while
// the other four types keep the kind's own default and never block by policy.
TEST(PermissionDefaults, PerKindAndAfterProfileRules) {
  struct Row {
    K kind;
    D base;
    D hardened;
    D disposable;
  } rows[] = {
      {K::Camera, kAsk, kAsk, kAsk},
      {K::Microphone, kAsk, kAsk, kAsk},
      {K::Geolocation, kAsk, kAsk, kAsk},
      {K::Notifications, kAsk, kBlock, kBlock},
      {K::ClipboardRead, kAsk, kAsk, kAsk},
      {K::ClipboardWrite, kAllow, kAllow, kAllow},
      {K::Midi, kAsk, kBlock, kBlock},
      {K::Usb, kBlock, kBlock, kBlock},
      {K::Bluetooth, kBlock, kBlock, kBlock},
      {K::Serial, kBlock, kBlock, kBlock},
      {K::Hid, kBlock, kBlock, kBlock},
      {K::MotionSensors, kAsk, kBlock, kBlock},
      {K::BackgroundSync, kAsk, kBlock, kBlock},
      {K::PersistentStorage, kAsk, kAsk, kBlock},
      {K::Popups, kBlock, kBlock, kBlock},
      {K::AutomaticDownloads, kBlock, kBlock, kBlock},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(permission_kind_name(r.kind));
    EXPECT_EQ(per_kind_default(r.kind), r.base);
    EXPECT_EQ(default_permission_decision(ProfileType::Hardened, r.kind), r.hardened);
    EXPECT_EQ(default_permission_decision(ProfileType::Disposable, r.kind), r.disposable);
    for (ProfileType type : {ProfileType::Standard, ProfileType::Work, ProfileType::Research,
                             ProfileType::Custom}) {
      EXPECT_EQ(default_permission_decision(type, r.kind), r.base);
      EXPECT_FALSE(profile_policy_blocks(type, r.kind));
    }
    // Kinds 6 through 11, midi up to motion sensors in enum order, are the device and sensor
    // kinds, and exactly these are blocked outright by the hardened and disposable rules.
    const bool device = static_cast<int>(r.kind) >= 6 && static_cast<int>(r.kind) <= 11;
    EXPECT_EQ(is_device_or_sensor_kind(r.kind), device);
    EXPECT_EQ(profile_policy_blocks(ProfileType::Hardened, r.kind), device);
    EXPECT_EQ(profile_policy_blocks(ProfileType::Disposable, r.kind), device);
  }
}

// Three refusal messages cover the strict types: device and sensor kinds may not be allowed at
// all, camera and microphone only once or for a session, and location only once. Block and ask are
// accepted for every kind.
TEST(ProfilePermissionPolicy, StrictProfilesRefuseSomeAllowingDecisions) {
  const std::string devices =
      "This profile blocks device and sensor access outright, so it cannot be allowed for a site.";
  const std::string av =
      "This profile allows the camera and microphone for one session at a time, not permanently.";
  const std::string location =
      "This profile shares your location one request at a time, not for a whole session.";
  struct Case {
    K kind;
    D decision;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {K::Midi, D::AllowOnce, devices},       {K::Usb, D::AllowSession, devices},
      {K::MotionSensors, D::Allow, devices},  {K::Hid, D::Block, ""},
      {K::Serial, D::Ask, ""},                {K::Bluetooth, D::BlockPermanent, ""},
      {K::Camera, D::Allow, av},              {K::Microphone, D::Allow, av},
      {K::Camera, D::AllowSession, ""},       {K::Microphone, D::AllowOnce, ""},
      {K::Geolocation, D::AllowSession, location}, {K::Geolocation, D::Allow, location},
      {K::Geolocation, D::AllowOnce, ""},     {K::Notifications, D::Allow, ""},
      {K::PersistentStorage, D::Allow, ""},   {K::ClipboardRead, D::Allow, ""},
  };
  for (ProfileType type : kAllProfileTypes) {
    const bool strict = type == ProfileType::Hardened || type == ProfileType::Disposable;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(profiles::profile_type_name(type)) + " " +
                   std::string(permission_kind_name(c.kind)) + " " +
                   std::string(permission_decision_name(c.decision)));
      Result<void> result = check_profile_permission_policy(type, c.kind, c.decision);
      // Non-strict types accept every case, and strict types accept the cases with an empty
      // refusal.
      if (!strict || c.refusal.empty()) {
        EXPECT_TRUE(result.ok());
        continue;
      }
      ASSERT_FALSE(result.ok());
      const CoreError& e = result.error();
      EXPECT_EQ(e.code, ErrorCode::PermissionDenied);
      EXPECT_EQ(e.message, c.refusal);
      EXPECT_EQ(e.severity, Severity::Warning);
      EXPECT_FALSE(e.retryable);
      // A refusal is a non-retryable warning whose diagnostics hold exactly the decision and the
      // permission, by their names.
      EXPECT_EQ(e.recommended_action,
                "Grant the permission from the site's permission panel if you want to allow it.");
      EXPECT_EQ(e.diagnostics, (std::map<std::string, std::string>{
                                   {"decision", std::string(permission_decision_name(c.decision))},
                                   {"permission", std::string(permission_kind_name(c.kind))}}));
    }
  }
}

}  // namespace
}  // namespace tessary::permissions
