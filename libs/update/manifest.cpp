/*
 * Maps update channels to and from their texts and runs the content checks on a manifest and its
 * artifacts. Every failed check returns the same update verification error, so the result does not
 * say which check failed. UpdateManifest::validate runs its own checks first and then each
 * artifact's through TRY, stopping at the first failure.
 */
#include "update/manifest.h"

#include <algorithm>
#include <array>

#include "common/name_table.h"
#include "common/text.h"
#include "update/semver.h"
#include "update/update_error.h"
#include "url/url.h"

namespace tessary::update {
namespace {

// Upper-case hex letters are not accepted here.
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string_view update_channel_text(UpdateChannel channel) {
  // The enum value indexes the text table directly, so the table order must match the enum codes.
  return kUpdateChannelTexts[static_cast<std::size_t>(channel)];
}

std::optional<UpdateChannel> update_channel_from_text(std::string_view text) {
  return enum_from_name<UpdateChannel>(kUpdateChannelTexts, text);
}

Result<void> Artifact::validate() const {
  // Texts read from a manifest are always UTF-8; anything else is refused
  // before the white-space scan, which needs well-formed input.
  if (!is_valid_utf8(platform) || trim_unicode_white_space(platform).empty())
    return update_verification_error();
  if (size == 0) return update_verification_error();
  // Exactly 64 characters, each one a digit or a lower-case a to f.
  if (sha256.size() != 64 || !std::all_of(sha256.begin(), sha256.end(), is_lower_hex))
    return update_verification_error();
  auto parsed = url::Url::parse(url);
  // An https address also needs both has_host and a non-empty host, so an empty authority is
  // refused.
  if (!parsed.ok() || parsed->scheme() != "https" || !parsed->has_host() ||
      parsed->host().empty())
    return update_verification_error();
  return {};
}

Result<void> UpdateManifest::validate() const {
  if (format_version != 1 || product != "tessary") return update_verification_error();
  if (!parse_semver(version)) return update_verification_error();
  if (artifacts.empty()) return update_verification_error();
  for (const Artifact& artifact : artifacts) TRY(artifact.validate());
  return {};
}

const Artifact* UpdateManifest::artifact_for_platform(std::string_view platform) const {
  // When platforms repeat, the first match in list order wins.
  for (const Artifact& artifact : artifacts)
    if (artifact.platform == platform) return &artifact;
  return nullptr;
}

}  // namespace tessary::update
