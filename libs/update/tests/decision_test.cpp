/*
 * Drives decide_update with manifests built directly, not verified from text, and checks which of
 * its three outcomes comes back: an install, already current, or a refused rollback. It also
 * covers the error raised when the installed version will not parse, artifact lookup by platform,
 * and the UpdateRequest constructor.
 */
#include "update/decision.h"

#include <gtest/gtest.h>

#include "update/update_request.h"

namespace tessary::update {
namespace {

// Fills only the fields decide_update reads in these tests; artifacts and notes keep their
// defaults, and emergency is false unless asked for.
UpdateManifest manifest_of(std::string version, std::int64_t released_at, bool emergency = false) {
  UpdateManifest manifest;
  manifest.format_version = 1;
  manifest.product = "tessary";
  manifest.version = std::move(version);
  manifest.released_at = released_at;
  manifest.emergency = emergency;
  return manifest;
}

// The outcome each case expects, matched against the alternative held in the decision's variant.
enum class Want { Install, Current, Rollback };

TEST(DecideUpdate, ComparesVersionsThenReleaseTime) {
  struct Case {
    const char* installed;
    std::int64_t installed_at;
    const char* offered;
    std::int64_t offered_at;
    Want want;
  };
  // The rule these cases trace: an equal version is current whatever the two release times are; a
  // higher version installs only when its release time is at least the installed one; a lower
  // version is always a rollback. Build metadata takes part in the order, so 1.2.3 to 1.2.3+b
  // installs.
  const Case cases[] = {
      {"1.2.3", 100, "1.2.3", 50, Want::Current},  // release time not looked at
      {"1.2.3", 100, "1.2.3", 500, Want::Current},
      {"1.2.3", 100, "1.2.4", 100, Want::Install},  // equal times install
      {"1.2.3", 100, "1.2.4", 101, Want::Install},
      {"1.2.3", 100, "1.2.4", 99, Want::Rollback},  // newer but released earlier
      {"1.2.3", 0, "1.2.4", -1, Want::Rollback},
      {"1.2.3", 0, "1.2.2", 500, Want::Rollback},
      {"1.2.3", 0, "1.2.3-rc.1", 500, Want::Rollback},
      {"1.2.3-rc.9", 0, "1.2.3-rc.10", 0, Want::Install},
      {"1.2.3", 0, "1.2.3+b", 0, Want::Install},
      {"1.2.3+a", 0, "1.2.3+b", 0, Want::Install},
      {"1.2.3+1", 0, "1.2.3+01", 0, Want::Install},
      {"1.2.3+01", 0, "1.2.3+1", 0, Want::Rollback},
      {"2.0.0", 0, "10.0.0", 0, Want::Install},
      {"10.0.0", 0, "9.9.9", 0, Want::Rollback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " -> " + c.offered);
    // Every offer is marked emergency so the Install branch can check that the flag is carried
    // into the decision.
    auto decision = decide_update(InstalledBuild{c.installed, c.installed_at},
                                  manifest_of(c.offered, c.offered_at, true));
    ASSERT_TRUE(decision.ok());
    switch (c.want) {
      case Want::Install: {
        auto* install = std::get_if<UpdateDecision::Install>(&decision->value);
        ASSERT_NE(install, nullptr);
        EXPECT_EQ(install->version, c.offered);
        EXPECT_TRUE(install->emergency);
        break;
      }
      case Want::Current:
        EXPECT_TRUE(std::holds_alternative<UpdateDecision::AlreadyCurrent>(decision->value));
        break;
      case Want::Rollback: {
        // A rollback reports both version texts unchanged, the offered and the installed one.
        auto* rollback = std::get_if<UpdateDecision::RejectedRollback>(&decision->value);
        ASSERT_NE(rollback, nullptr);
        EXPECT_EQ(rollback->offered_version, c.offered);
        EXPECT_EQ(rollback->installed_version, c.installed);
        break;
      }
    }
  }
}

TEST(DecideUpdate, UnreadableInstalledVersionIsInternal) {
  // Two numbers, a leading v, the empty text and trailing white space each fail parse_semver.
  for (const char* installed : {"1.2", "v1.2.3", "", "1.2.3 "}) {
    auto decision = decide_update(InstalledBuild{installed, 0}, manifest_of("1.2.4", 0));
    ASSERT_FALSE(decision.ok()) << installed;
    EXPECT_EQ(decision.error().code, ErrorCode::Internal);
    EXPECT_EQ(decision.error().message,
              "The installed version could not be read; no update was applied.");
    EXPECT_EQ(decision.error().recommended_action, "Report this with the correlation id shown.");
    EXPECT_TRUE(decision.error().diagnostics.empty());
  }
  // A manifest that never verified is the verification error.
  auto bad_offer = decide_update(InstalledBuild{"1.2", 0}, manifest_of("1.2", 0));
  // Both versions fail to parse here, and the error code shows that the offered version is checked
  // before the installed one.
  ASSERT_FALSE(bad_offer.ok());
  EXPECT_EQ(bad_offer.error().code, ErrorCode::UpdateSignatureInvalid);
}

TEST(ArtifactForPlatform, FirstExactMatch) {
  UpdateManifest manifest = manifest_of("1.0.0", 0);
  // Two linux entries, so the lookup must return the first, size 1, not the later one of size 3.
  manifest.artifacts = {{"linux", "https://a.example/1", "", 1},
                        {"Windows", "https://a.example/2", "", 2},
                        {"linux", "https://a.example/3", "", 3}};
  const Artifact* linux_artifact = manifest.artifact_for_platform("linux");
  ASSERT_NE(linux_artifact, nullptr);
  EXPECT_EQ(linux_artifact->size, 1u);
  // Matching is exact and case-sensitive: windows does not find Windows, and the empty platform
  // finds nothing.
  EXPECT_EQ(manifest.artifact_for_platform("windows"), nullptr);
  EXPECT_EQ(manifest.artifact_for_platform("Windows")->size, 2u);
  EXPECT_EQ(manifest.artifact_for_platform(""), nullptr);
}

TEST(UpdateRequest, CopiesTheTextsUnchecked) {
  // An empty platform and a text that is no version are both kept as given, and the product is
  // filled in by the constructor.
  UpdateRequest request(UpdateChannel::Beta, "", "not a version");
  EXPECT_EQ(request.product, "tessary");
  EXPECT_EQ(request.platform, "");
  EXPECT_EQ(request.version, "not a version");
  EXPECT_EQ(request.channel, UpdateChannel::Beta);
  EXPECT_EQ(update_channel_text(request.channel), "beta");
}

}  // namespace
}  // namespace tessary::update
