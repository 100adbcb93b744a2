/*
 * Names MIME types by their enum number, keeps redirect resources in a map by name beside a map
 * from alias to name, and turns a stored resource into a Base64 "data:" URL. A lookup tries the
 * name first and then the alias, and redirect_data_url works through any ResourceStorage it is
 * given.
 */
#include "filter_engine/resource_storage.h"

#include "common/base64.h"

namespace tessary::filter_engine {

std::string_view mime_type_name(MimeType type) {
  static constexpr std::string_view kNames[] = {
      "text/css",   "image/gif", "text/html", "application/javascript", "application/json",
      "audio/mp3",  "video/mp4", "image/png", "text/plain",             "text/xml",
      "fn/javascript", "application/octet-stream"};
  const auto index = static_cast<std::size_t>(type);
  // Any number past the table falls back to kNames[11], "application/octet-stream".
  return index < std::size(kNames) ? kNames[index] : kNames[11];
}

void InMemoryResourceStorage::add_resource(Resource resource) {
  // Aliases are only ever added or overwritten: an alias later claimed by another resource points
  // to that resource, and replacing a resource keeps its old aliases.
  for (const std::string& alias : resource.aliases) aliases_[alias] = resource.name;
  // The key is copied first so that it is not read out of the same object that is moved into the
  // map.
  std::string name = resource.name;
  resources_.insert_or_assign(std::move(name), std::move(resource));
}

std::optional<Resource> InMemoryResourceStorage::get_resource(std::string_view name) const {
  // A resource's own name wins over an alias of the same text.
  if (auto it = resources_.find(name); it != resources_.end()) return it->second;
  auto alias = aliases_.find(name);
  if (alias == aliases_.end()) return std::nullopt;
  // An alias whose name has no resource gives nothing.
  if (auto it = resources_.find(alias->second); it != resources_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> redirect_data_url(const ResourceStorage& resources, std::string_view name) {
  std::optional<Resource> resource = resources.get_resource(name);
  if (!resource || resource->is_template || resource->mime == MimeType::FnJavascript ||
      resource->permission != 0)
    return std::nullopt;
  std::string url = "data:";
  url += mime_type_name(resource->mime);
  url += ";base64,";
  url += encode_base64(std::string_view(resource->content));
  return url;
}

}  // namespace tessary::filter_engine
