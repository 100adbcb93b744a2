/*
 * Verifies the signature over the raw text before any parsing, then requires the text to equal its
 * canonical rewrite, so the fields read are exactly those signed.
 */
#include "update/verify_manifest.h"

#include "common/json.h"
#include "update/canonical_json.h"
#include "update/manifest_reader.h"
#include "update/update_error.h"

namespace tessary::update {

Result<UpdateManifest> verify_update_manifest(const SignedManifest& signed_manifest,
                                              const UpdateVerifyingKey& key) {
  const std::string& text = signed_manifest.manifest_json;
  TRY(verify_manifest_signature(text, signed_manifest.signature_b64, key));

  // The reader's own error is dropped: a refusal never tells why.
  auto parsed = json::parse(text);
  if (!parsed.ok()) return update_verification_error();

  std::string canonical;
  canonical.reserve(text.size());
  write_canonical_json(canonical, *parsed);
  // Only a text that the canonical writer reproduces byte for byte passes, so a manifest written
  // any other way is refused.
  if (canonical != text) return update_verification_error();

  TRY_ASSIGN(UpdateManifest manifest, read_update_manifest(*parsed));
  TRY(manifest.validate());
  return manifest;
}

}  // namespace tessary::update
