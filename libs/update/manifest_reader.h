// Reads an `UpdateManifest` from a parsed JSON value, checking only its shape
// and field types (content checks are `UpdateManifest::validate`).
//
// A manifest is an object with exactly the known keys (every key but "notes"
// required, no other key, none repeated) or an array of its eight values in
// field order: format_version, product, channel, version, released_at,
// emergency, artifacts, notes. An artifact is likewise an object with exactly
// platform, url, sha256 and size, or an array of those four values. Integers
// must be JSON integers in their type's range; the channel is its text or an
// object whose only key is the text, holding null; notes are a text or null.
#pragma once

#include "common/error.h"
#include "common/json.h"
#include "update/manifest.h"

namespace tessary::update {

// Any failure is the update verification error.
Result<UpdateManifest> read_update_manifest(const json::Value& value);

}  // namespace tessary::update
