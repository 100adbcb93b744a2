#include "update/manifest_reader.h"

#include <vector>

#include "common/json_record.h"
#include "update/update_error.h"

namespace tessary::update {
namespace {

using json::Field;

// Every key is known and given once; in the array form all four values.
std::vector<Field> artifact_fields(Artifact& out) {
  return {
      {"platform", json::string_into(out.platform)},
      {"url", json::string_into(out.url)},
      {"sha256", json::string_into(out.sha256)},
      {"size", json::unsigned_into(out.size, "u64")},
  };
}

// Only the notes may be left out of the object form; the array form holds
// all eight values.
std::vector<Field> manifest_fields(UpdateManifest& out) {
  return {
      {"format_version", json::unsigned_into(out.format_version, "u32")},
      {"product", json::string_into(out.product)},
      {"channel", json::unit_variant_into(out.channel, kUpdateChannelTexts)},
      {"version", json::string_into(out.version)},
      {"released_at", json::signed_into(out.released_at, "i64")},
      {"emergency", json::bool_into(out.emergency)},
      {"artifacts", json::record_list_into(out.artifacts, "struct Artifact", artifact_fields,
                                                  json::UnknownKeys::Refuse)},
      {"notes", json::optional_string_into(out.notes), true},
  };
}

}  // namespace

Result<UpdateManifest> read_update_manifest(const json::Value& value) {
  UpdateManifest manifest;
  const std::vector<Field> fields = manifest_fields(manifest);
  auto read = json::read_record(value, "struct UpdateManifest", fields, json::kAllFields,
                                json::UnknownKeys::Refuse);
  if (!read.ok()) return update_verification_error();
  return manifest;
}

}  // namespace tessary::update
