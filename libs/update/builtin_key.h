// The public half of the key pair that update manifests are signed with,
// as standard Base64. Only manifests signed with the matching private key
// are accepted.
//
// This is the development key: its private half is kept in the repository as
// a test-only fixture (tests/data/test_only_update_signing_seed.b64) so that
// tests can sign manifests. A release build must carry the release key here
// instead, whose private half never enters the repository.
#pragma once

#include <string_view>

namespace tessary::update {

inline constexpr std::string_view kUpdateVerificationKeyBase64 =
    "g/6Z/nh737D9/hAc/LxorvX4WvhJJ0Gh3JOXt7WCFDs=";

}  // namespace tessary::update
