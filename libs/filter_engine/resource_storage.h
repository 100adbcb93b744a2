// Redirect resources: what a "redirect" filter may serve in place of the
// blocked response, by name or alias.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::filter_engine {

enum class MimeType : std::uint8_t {
  TextCss = 0,
  ImageGif = 1,
  TextHtml = 2,
  ApplicationJavascript = 3,
  ApplicationJson = 4,
  AudioMp3 = 5,
  VideoMp4 = 6,
  ImagePng = 7,
  TextPlain = 8,
  TextXml = 9,
  FnJavascript = 10,
  ApplicationOctetStream = 11,
};

// "text/css", "image/gif", ... by index.
std::string_view mime_type_name(MimeType type);

struct Resource {
  std::string name;
  std::vector<std::string> aliases;
  bool is_template = false;  // a template resource; otherwise of `mime`
  MimeType mime = MimeType::ApplicationOctetStream;
  std::string content;
  std::uint8_t permission = 0;
};

class ResourceStorage {
 public:
  virtual ~ResourceStorage() = default;
  // The resource of that name, else the resource an alias of that name
  // points to, else nothing.
  virtual std::optional<Resource> get_resource(std::string_view name) const = 0;
};

// Resources by name with an alias map; the engine's own store starts empty.
class InMemoryResourceStorage final : public ResourceStorage {
 public:
  void add_resource(Resource resource);
  std::optional<Resource> get_resource(std::string_view name) const override;

 private:
  std::map<std::string, Resource, std::less<>> resources_;
  std::map<std::string, std::string, std::less<>> aliases_;
};

// A "data:" URL of the named resource in standard Base64; nothing for an
// unknown name, a template, an "fn/javascript" resource or a resource that
// needs a permission.
std::optional<std::string> redirect_data_url(const ResourceStorage& resources, std::string_view name);

}  // namespace tessary::filter_engine
