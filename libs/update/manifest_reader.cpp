#include "update/manifest_reader.h"

#include <array>
#include <limits>
#include <span>

#include "update/update_error.h"

namespace tessary::update {
namespace {

constexpr std::array<std::string_view, 8> kManifestFields = {
    "format_version", "product", "channel", "version", "released_at", "emergency", "artifacts",
    "notes"};
constexpr std::size_t kNotesField = 7;
constexpr std::array<std::string_view, 4> kArtifactFields = {"platform", "url", "sha256", "size"};

// Finds the value of each field, in field order, in the object or array form.
// In the object form every key must be a known field and appear once; a field
// may be missing only when it is `optional_field`, and then stays nullptr.
bool collect_fields(const json::Value& value, std::span<const std::string_view> names,
                    std::size_t optional_field, std::span<const json::Value*> out) {
  if (const json::Array* array = value.if_array()) {
    if (array->size() != names.size()) return false;
    for (std::size_t i = 0; i < names.size(); ++i) out[i] = &(*array)[i];
    return true;
  }
  const json::Object* object = value.if_object();
  if (object == nullptr) return false;
  for (const auto& [key, member] : *object) {
    std::size_t i = 0;
    while (i < names.size() && names[i] != key) ++i;
    if (i == names.size() || out[i] != nullptr) return false;
    out[i] = &member;
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    if (out[i] == nullptr && i != optional_field) return false;
  return true;
}

bool read_text(const json::Value* value, std::string& out) {
  const std::string* text = value->if_string();
  if (text == nullptr) return false;
  out = *text;
  return true;
}

bool read_channel(const json::Value* value, UpdateChannel& out) {
  std::optional<UpdateChannel> channel;
  if (const std::string* text = value->if_string()) {
    channel = update_channel_from_text(*text);
  } else if (const json::Object* object = value->if_object();
             object != nullptr && object->size() == 1 && object->begin()->second.is_null()) {
    channel = update_channel_from_text(object->begin()->first);
  }
  if (!channel) return false;
  out = *channel;
  return true;
}

bool read_artifact(const json::Value& value, Artifact& out) {
  std::array<const json::Value*, kArtifactFields.size()> fields{};
  if (!collect_fields(value, kArtifactFields, kArtifactFields.size(), fields)) return false;
  auto size = fields[3]->as_u64();
  if (!size) return false;
  out.size = *size;
  return read_text(fields[0], out.platform) && read_text(fields[1], out.url) &&
         read_text(fields[2], out.sha256);
}

bool read_manifest(const json::Value& value, UpdateManifest& out) {
  std::array<const json::Value*, kManifestFields.size()> fields{};
  if (!collect_fields(value, kManifestFields, kNotesField, fields)) return false;

  auto format_version = fields[0]->as_u64();
  if (!format_version || *format_version > std::numeric_limits<std::uint32_t>::max())
    return false;
  out.format_version = static_cast<std::uint32_t>(*format_version);
  if (!read_text(fields[1], out.product) || !read_channel(fields[2], out.channel) ||
      !read_text(fields[3], out.version))
    return false;
  auto released_at = fields[4]->as_i64();
  const bool* emergency = fields[5]->if_bool();
  const json::Array* artifacts = fields[6]->if_array();
  if (!released_at || emergency == nullptr || artifacts == nullptr) return false;
  out.released_at = *released_at;
  out.emergency = *emergency;
  out.artifacts.resize(artifacts->size());
  for (std::size_t i = 0; i < artifacts->size(); ++i)
    if (!read_artifact((*artifacts)[i], out.artifacts[i])) return false;

  const json::Value* notes = fields[kNotesField];
  if (notes == nullptr || notes->is_null()) {
    out.notes.reset();
  } else if (const std::string* text = notes->if_string()) {
    out.notes = *text;
  } else {
    return false;
  }
  return true;
}

}  // namespace

Result<UpdateManifest> read_update_manifest(const json::Value& value) {
  UpdateManifest manifest;
  if (!read_manifest(value, manifest)) return update_verification_error();
  return manifest;
}

}  // namespace tessary::update
