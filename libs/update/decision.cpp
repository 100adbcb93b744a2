/*
 * Parses both version texts, orders them with compare_versions, and checks the release time only
 * when the offer is higher. An offered version that does not parse is the verification error; an
 * installed one that does not parse is the installed-version error.
 */
#include "update/decision.h"

#include "update/semver.h"
#include "update/update_error.h"

namespace tessary::update {

Result<UpdateDecision> decide_update(const InstalledBuild& installed,
                                     const UpdateManifest& manifest) {
  auto offered = parse_semver(manifest.version);
  if (!offered) return update_verification_error();
  auto current = parse_semver(installed.version);
  if (!current) return installed_version_error();

  auto rollback = [&] {
    return UpdateDecision{UpdateDecision::RejectedRollback{manifest.version, installed.version}};
  };
  auto order = compare_versions(*offered, *current);
  if (order < 0) return rollback();
  if (order == 0) return UpdateDecision{UpdateDecision::AlreadyCurrent{}};
  // For example, offer 1.2.0 released at 100 against installed 1.1.0 with bound 200 is a rollback;
  // equal versions never reach this check.
  if (manifest.released_at < installed.released_at) return rollback();
  return UpdateDecision{UpdateDecision::Install{manifest.version, manifest.emergency}};
}

}  // namespace tessary::update
