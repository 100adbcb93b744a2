// An update manifest: one release of the product, its channel, release time
// and the downloadable artifacts per platform, with the content checks a
// manifest must pass before it is trusted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace tessary::update {

enum class UpdateChannel : std::uint8_t { Stable = 0, Beta = 1, Dev = 2 };

// The channels' texts, indexed by their codes.
inline constexpr std::array<std::string_view, 3> kUpdateChannelTexts = {"stable", "beta", "dev"};

// "stable", "beta" or "dev".
std::string_view update_channel_text(UpdateChannel channel);
// The channel written exactly (lower case) as its text, or nullopt.
std::optional<UpdateChannel> update_channel_from_text(std::string_view text);

struct Artifact {
  std::string platform;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;

  // In this order: the platform is not blank (Unicode white space), the size
  // is not 0, sha256 is 64 lower-case hexadecimal digits, the address parses
  // with the https scheme and a host that is not empty. Any failure is the
  // update verification error.
  Result<void> validate() const;
};

struct UpdateManifest {
  std::uint32_t format_version = 0;
  std::string product;
  UpdateChannel channel = UpdateChannel::Stable;
  std::string version;
  std::int64_t released_at = 0;
  bool emergency = false;
  std::vector<Artifact> artifacts;
  std::optional<std::string> notes;

  // In this order: format version 1 and product "tessary", a semantic
  // version, at least one artifact, then each artifact in list order; the
  // first failing check decides. Any failure is the update verification
  // error.
  Result<void> validate() const;

  // The first artifact whose platform equals `platform` byte for byte.
  const Artifact* artifact_for_platform(std::string_view platform) const;
};

}  // namespace tessary::update
