// What to do with a verified update offer, relative to the installed build.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "common/error.h"
#include "update/manifest.h"

namespace tessary::update {

struct InstalledBuild {
  std::string version;  // semantic version text
  // The lowest release time an offer may have, in the manifest's unit.
  std::int64_t released_at = 0;
};

struct UpdateDecision {
  // The offer is newer and may be installed.
  struct Install {
    std::string version;  // the manifest's version text
    bool emergency = false;
  };
  // The offer is the installed version.
  struct AlreadyCurrent {};
  // The offer would go back in version or in release time.
  struct RejectedRollback {
    std::string offered_version;
    std::string installed_version;
  };

  std::variant<Install, AlreadyCurrent, RejectedRollback> value;
};

// Compares the versions in the full order of `compare_versions` (build
// metadata breaking ties): lower is a rollback, equal is already current
// whatever the release times, higher is installed unless the offer was
// released before the installed bound. An installed version that does not
// parse is the Internal installed-version error.
Result<UpdateDecision> decide_update(const InstalledBuild& installed,
                                     const UpdateManifest& manifest);

}  // namespace tessary::update
