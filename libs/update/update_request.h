// The request the front end sends to an update service to ask for a
// manifest.
#pragma once

#include <string>
#include <string_view>

#include "update/manifest.h"

namespace tessary::update {

struct UpdateRequest {
  // product "tessary" and copies of the texts; the version is not checked.
  UpdateRequest(UpdateChannel channel_value, std::string_view platform_text,
                std::string_view version_text)
      : platform(platform_text), version(version_text), channel(channel_value) {}

  std::string product = "tessary";
  std::string platform;
  std::string version;  // the installed version text
  UpdateChannel channel;
};

}  // namespace tessary::update
