// Turns a signed update offer into a trusted manifest, or refuses it.
#pragma once

#include <string>

#include "common/error.h"
#include "update/manifest.h"
#include "update/verifying_key.h"

namespace tessary::update {

struct SignedManifest {
  std::string manifest_json;  // the manifest exactly as signed
  std::string signature_b64;  // the detached signature, standard Base64
};

// Accepts the manifest only when, in this order: the signature verifies under
// `key` (before any byte of the manifest is parsed); the text is one JSON
// value, followed by nothing but JSON white space; the text is byte for byte
// its own canonical form; the fields have the manifest's shape and types; and
// the content checks pass. Every refusal is the same update verification
// error.
Result<UpdateManifest> verify_update_manifest(const SignedManifest& signed_manifest,
                                              const UpdateVerifyingKey& key);

}  // namespace tessary::update
